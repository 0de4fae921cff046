#include "Managers/NickNamesSettingsData.h"

#include <nlohmann/json.hpp>

#include "GameEngine/Infrastracture/Singletons/SingletonManager.h"
#include "GameEngine/Utilities/JsonHelper.h"
#include "platform/json_text.h"
#include "platform/log.h"
#include "platform/resources.h"
#include "platform/scene.h"

namespace Managers {

NickNamesSettingsData::NickNamesSettingsData() {
    Parse();
}

void NickNamesSettingsData::Parse() {
    NickNames.clear();
    platform::Scene* scene = GameEngine::Infrastracture::Singletons::SingletonManager::GetScene();
    platform::ResourceStore* store = scene ? scene->Resources() : nullptr;
    if (!store) {
        platform::log::Error("[NickNamesSettingsData::Parse] no running engine to load \"{0}\" from",
                             NamesPath);
        return;
    }
    std::optional<std::string> text = store->LoadText(NamesPath);
    if (!text) {
        platform::log::Error("[NickNamesSettingsData::Parse] can't load the nickname list \"{0}\"",
                             NamesPath);
        return;
    }
    Parse(*text, NamesPath);
}

void NickNamesSettingsData::Parse(const std::string& text, const std::string& source) {
    NickNames.clear();
    // The resource is a bare array, read as the Items of a wrapping object; entries are taken one by one
    // so that one bad entry does not cost the whole list.
    const nlohmann::json wrapped =
        nlohmann::json::parse(GameEngine::Utilities::JsonHelper::FixJson(text), nullptr, false);
    const auto found = wrapped.is_object() ? wrapped.find("Items") : wrapped.end();
    if (wrapped.is_discarded()) {
        // Whatever breaks the wrapped text breaks the bare one too, so the reason is given in the
        // resource's own bytes, lines and columns.
        std::string why;
        if (platform::ParseJson(text, why))
            why = "expected a JSON array of names";
        platform::log::Error("[NickNamesSettingsData::Parse] {0}: {1}", source, why);
        return;
    }
    if (found == wrapped.end() || !found->is_array()) {
        platform::log::Error("[NickNamesSettingsData::Parse] {0}: expected a JSON array of names", source);
        return;
    }
    const nlohmann::json& items = *found;
    for (size_t i = 0; i < items.size(); ++i) {
        const nlohmann::json& item = items[i];
        if (!item.is_string() || item.get_ref<const std::string&>().empty()) {
            platform::log::Warning("[NickNamesSettingsData::Parse] {0}: entry {1} is not a name; skipped",
                                   source, i);
            continue;
        }
        NickNames.push_back(item.get<std::string>());
    }
}

}  // namespace Managers
