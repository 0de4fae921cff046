#pragma once

#include <charconv>
#include <cmath>
#include <cstdint>
#include <limits>
#include <optional>
#include <stdexcept>
#include <string>
#include <type_traits>

#include "GameEngine/Infrastracture/Storages/IStorage.h"
#include "GameEngine/Utilities/TypeName.h"
#include "platform/prefs_store.h"

namespace GameEngine::Infrastracture::Storages {

namespace detail {

/// The store to use: `explicitStore` when given, otherwise the Prefs() of the registry's scene
/// (SingletonManager::GetScene); nullptr (logged by the caller) when there is neither.
platform::KeyValueStore* ResolveStore(platform::KeyValueStore* explicitStore);
void LogNoStore(const char* operation, const std::string& key);
void LogMissingKey(const std::string& key);
void LogCannotLoad(const std::string& typeName);

// Conversions of what an entry holds to T. Unrelated kinds fail, so the next reader gets its turn.
template <class T>
std::optional<T> FromInteger(int32_t v) {
    if constexpr (std::is_same_v<T, bool>)
        return v != 0;
    else if constexpr (std::is_same_v<T, int32_t>)
        return v;
    else if constexpr (std::is_same_v<T, float>)
        return static_cast<float>(v);
    else
        return std::nullopt;
}
template <class T>
std::optional<T> FromFloat(float v) {
    if constexpr (std::is_same_v<T, float>)
        return v;
    else if constexpr (std::is_same_v<T, bool>)
        return v != 0.0f;
    else if constexpr (std::is_same_v<T, int32_t>) {
        // Only values an int can hold; the conversion of anything else is undefined.
        if (!std::isfinite(v) || v < -2147483648.0f || v >= 2147483648.0f)
            return std::nullopt;
        return static_cast<int32_t>(v);
    } else {
        return std::nullopt;
    }
}
template <class T>
std::optional<T> FromText(const std::string& v) {
    if constexpr (std::is_same_v<T, std::string>) {
        return v;
    } else if constexpr (std::is_same_v<T, int32_t> || std::is_same_v<T, float>) {
        T out{};
        auto [end, ec] = std::from_chars(v.data(), v.data() + v.size(), out);
        if (ec != std::errc() || end != v.data() + v.size())
            return std::nullopt;
        if constexpr (std::is_same_v<T, float>)
            if (!std::isfinite(out))
                return std::nullopt;
        return out;
    } else if constexpr (std::is_same_v<T, bool>) {
        if (v == "True" || v == "true")
            return true;
        if (v == "False" || v == "false")
            return false;
        return std::nullopt;
    } else {
        return std::nullopt;
    }
}

}  // namespace detail

/// Makes the saves done while it lives one commit of the store: the store keeps all of them or none
/// (a failed commit is kept in memory and goes into the store's next one). Open one around the saves
/// of one event, such as a race result or a purchase; groups nest and the outermost one commits when
/// it ends. Main thread only.
class SaveGroup {
public:
    /// `store`: the store the values save to; nullptr uses the running engine's, as PrefsStorage does.
    explicit SaveGroup(platform::KeyValueStore* store = nullptr);
    ~SaveGroup();
    SaveGroup(const SaveGroup&) = delete;
    SaveGroup& operator=(const SaveGroup&) = delete;

private:
    platform::KeyValueStore* _store;
};

/// Keeps values in the engine's persistent key-value store: 32-bit integers and booleans (1 or 0) as
/// integer entries, 32-bit floats as floating-point entries, text as text entries.
///
/// Reading treats the lowest 32-bit integer, the lowest finite float and empty text as "nothing stored",
/// since those are the fallbacks the readers pass to the store. Main thread only.
template <class T>
class PrefsStorage final : public IStorage<T> {
public:
    /// `store`: the store to use; nullptr uses the store of the registry's scene at every call.
    explicit PrefsStorage(platform::KeyValueStore* store = nullptr) : _store(store) {}

    /// Stores `value`; a type other than int32_t, float, std::string and bool throws
    /// std::invalid_argument("Cannot save with type " + its short name) and stores nothing. Without a
    /// store nothing is saved (logged).
    void Save(const std::string& key, const T& value) override {
        constexpr bool supported = std::is_same_v<T, int32_t> || std::is_same_v<T, float> ||
                                   std::is_same_v<T, std::string> || std::is_same_v<T, bool>;
        if constexpr (!supported) {
            (void)key;
            (void)value;
            throw std::invalid_argument("Cannot save with type " + Utilities::ShortTypeName<T>());
        } else {
            platform::KeyValueStore* store = detail::ResolveStore(_store);
            if (!store)
                return detail::LogNoStore("Save", key);
            if constexpr (std::is_same_v<T, int32_t>)
                store->SetInt(key, value);
            else if constexpr (std::is_same_v<T, float>)
                store->SetFloat(key, value);
            else if constexpr (std::is_same_v<T, std::string>)
                store->SetString(key, value);
            else
                store->SetInt(key, value ? 1 : 0);
        }
    }

    /// A missing key writes the warning "Doesn't have key: " + key and gives `defaultValue`. Otherwise
    /// the integer, float, text and boolean readers are tried in this order; when none gives a T, the
    /// warning "Cannot load with type " + T's short name is written and `defaultValue` returned.
    T Load(const std::string& key, const T& defaultValue) override {
        platform::KeyValueStore* store = detail::ResolveStore(_store);
        if (!store) {
            detail::LogNoStore("Load", key);
            return defaultValue;
        }
        if (!store->HasKey(key)) {
            detail::LogMissingKey(key);
            return defaultValue;
        }
        constexpr int32_t noInteger = std::numeric_limits<int32_t>::min();
        constexpr float noFloat = std::numeric_limits<float>::lowest();
        if (int32_t v = store->GetInt(key, noInteger); v != noInteger)
            if (auto out = detail::FromInteger<T>(v))
                return *out;
        if (float v = store->GetFloat(key, noFloat); v != noFloat)
            if (auto out = detail::FromFloat<T>(v))
                return *out;
        if (std::string v = store->GetString(key, ""); !v.empty())
            if (auto out = detail::FromText<T>(v))
                return *out;
        if (int32_t v = store->GetInt(key, noInteger); v != noInteger)
            if (auto out = detail::FromInteger<T>(v != 0 ? 1 : 0))
                return *out;
        detail::LogCannotLoad(Utilities::ShortTypeName<T>());
        return defaultValue;
    }
    using IStorage<T>::Load;

private:
    platform::KeyValueStore* _store;
};

}  // namespace GameEngine::Infrastracture::Storages
