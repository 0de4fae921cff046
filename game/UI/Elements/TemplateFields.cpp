/*
 * Logs an unset template field once per distinct name; the list of reported names belongs to one
 * TemplateFields object, not to the program.
 */
#include "UI/Elements/TemplateFields.h"

#include <algorithm>

#include "platform/log.h"

namespace UI::Elements {

void TemplateFields::Report(std::string name) {
    if (std::find(_reported.begin(), _reported.end(), name) != _reported.end())
        return;
    platform::log::Error("[{0}] {1} is not set in the template; it is skipped", _owner, name);
    _reported.push_back(std::move(name));
}

}  // namespace UI::Elements
