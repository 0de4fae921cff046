#pragma once

#include <string>
#include <vector>

#include "GameEngine/Infrastracture/Singletons/BaseSingletonSettingsData.h"

namespace Managers {

/// The rival nickname list, read from the text resource "Other/names" (a bare JSON array of strings).
class NickNamesSettingsData final : public GameEngine::Infrastracture::Singletons::BaseSingletonSettingsData {
public:
    static constexpr const char* NamesPath = "Other/names";

    /// Parses the list at once.
    NickNamesSettingsData();

    /// The names in the array's order; duplicates stay (they make a name more likely).
    std::vector<std::string> NickNames;

    /// Reads "Other/names" into NickNames. A missing resource, text that is not a JSON array, or entries
    /// that are not non-empty strings are logged; what could be read is kept.
    void Parse();
    /// The same from `text`; `source` names it in messages.
    void Parse(const std::string& text, const std::string& source);
};

}  // namespace Managers
