#pragma once

#include <string>

namespace GameEngine::Infrastracture::Storages {

/// Where a persistent value is kept between runs.
template <class T>
class IStorage {
public:
    virtual ~IStorage() = default;
    virtual void Save(const std::string& key, const T& value) = 0;
    /// The value stored under `key`, or `defaultValue` when there is none that fits T.
    virtual T Load(const std::string& key, const T& defaultValue) = 0;
    T Load(const std::string& key) { return Load(key, T{}); }
};

}  // namespace GameEngine::Infrastracture::Storages
