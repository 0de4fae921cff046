#pragma once

#include <memory>
#include <string>
#include <utility>

#include "GameEngine/Infrastracture/Storages/IStorage.h"
#include "GameEngine/Infrastracture/Storages/PrefsStorage.h"
#include "GameEngine/Infrastracture/Types/Value.h"

namespace GameEngine::Infrastracture::Types {

/// A Value<T> bound to a key of the persistent store: loaded once, silently, when it is created, and
/// written only by Save(). Set never writes to the store: an owner that wants a change kept calls Save()
/// right after it. Main thread only.
template <class T>
class SaveableValue : public Value<T> {
public:
    using Storage = Storages::IStorage<T>;

    /// The underlying value starts at the default of T (which ResetValue and the first PrevValue refer
    /// to); then the stored value, or `defaultValue` when there is none, is set silently.
    SaveableValue(std::string key, T defaultValue)
        : SaveableValue(std::move(key), std::move(defaultValue),
                        std::make_unique<Storages::PrefsStorage<T>>()) {}
    /// As above, with the given storage (owned by the value) instead of the engine's store.
    SaveableValue(std::string key, T defaultValue, std::unique_ptr<Storage> storage) : Value<T>() {
        Init(std::move(key), defaultValue, std::move(storage));
    }
    /// The underlying value starts at `defaultValue` with `filter`, which also runs on the loaded value.
    SaveableValue(std::string key, std::shared_ptr<IValueFilter<T>> filter, T defaultValue)
        : SaveableValue(std::move(key), std::move(filter), std::move(defaultValue),
                        std::make_unique<Storages::PrefsStorage<T>>()) {}
    /// As above, with the given storage.
    SaveableValue(std::string key, std::shared_ptr<IValueFilter<T>> filter, T defaultValue,
                  std::unique_ptr<Storage> storage)
        : Value<T>(defaultValue, std::move(filter)) {
        Init(std::move(key), defaultValue, std::move(storage));
    }

    /// Reads the store again, with the default of T as fallback, and notifies on a change.
    void Load() { this->Set(_storage->Load(_key, T{})); }
    /// Writes the current value under the key.
    void Save() { _storage->Save(_key, this->Get()); }

    const std::string& Key() const { return _key; }

private:
    void Init(std::string key, const T& defaultValue, std::unique_ptr<Storage> storage) {
        _storage = std::move(storage);
        _key = std::move(key);
        this->Set(_storage->Load(_key, defaultValue), true);
    }

    std::unique_ptr<Storage> _storage;
    std::string _key;
};

}  // namespace GameEngine::Infrastracture::Types
