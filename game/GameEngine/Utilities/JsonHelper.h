#pragma once

#include <nlohmann/json.hpp>

#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "platform/json_text.h"
#include "platform/log.h"

namespace GameEngine::Utilities {

/// Reading and writing JSON arrays through a one-member wrapper object {"Items": [...]}.
class JsonHelper final {
public:
    JsonHelper() = delete;

    /// The shape in which arrays are read and written.
    template <class T>
    struct Wrapper {
        std::vector<T> Items;
    };

    /// `{"Items":` + value + `}`: the text of a bare JSON array as a wrapper object.
    static std::string FixJson(std::string_view value);

    /// The `Items` of the wrapper object in `json`. Text that is not JSON, has no `Items` array, or holds
    /// items that are not T gives an empty array and an error line; it never throws. T is read with the
    /// JSON conversion found for it (members matched to fields by name).
    template <class T>
    static std::vector<T> FromJson(std::string_view json) {
        std::string why;
        std::optional<nlohmann::json> parsed = platform::ParseJson(json, why);
        if (!parsed) {
            platform::log::Error("[JsonHelper::FromJson] the text is not valid JSON: {0}", why);
            return {};
        }
        const nlohmann::json& root = *parsed;
        auto items = root.is_object() ? root.find("Items") : root.end();
        if (!root.is_object() || items == root.end() || !items->is_array()) {
            platform::log::Error("[JsonHelper::FromJson] expected an object with an \"Items\" array");
            return {};
        }
        try {
            return items->template get<std::vector<T>>();
        } catch (const nlohmann::json::exception& e) {
            platform::log::Error("[JsonHelper::FromJson] an item does not fit: {0}", e.what());
            return {};
        }
    }

    /// `{"Items":[...]}`, compact, or indented by four spaces when `prettyPrint` is true.
    template <class T>
    static std::string ToJson(const std::vector<T>& array, bool prettyPrint = false) {
        nlohmann::json root = nlohmann::json::object();
        root["Items"] = array;
        return prettyPrint ? root.dump(4) : root.dump();
    }
};

}  // namespace GameEngine::Utilities
