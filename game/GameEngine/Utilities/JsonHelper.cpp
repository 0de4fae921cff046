/*
 * Wraps the text without parsing it, so malformed input stays malformed until FromJson reports it.
 */
#include "GameEngine/Utilities/JsonHelper.h"

namespace GameEngine::Utilities {

std::string JsonHelper::FixJson(std::string_view value) {
    std::string out = "{\"Items\":";
    out.append(value);
    out.push_back('}');
    return out;
}

}  // namespace GameEngine::Utilities
