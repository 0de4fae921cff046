/*
 * Picks the key-value store behind PrefsStorage and SaveGroup and words their log messages.
 * PrefsStorage resolves the store again at each Save and Load, whereas SaveGroup resolves it once
 * and keeps the pointer. Neither owns the store.
 */
#include "GameEngine/Infrastracture/Storages/PrefsStorage.h"

#include "GameEngine/Infrastracture/Singletons/SingletonManager.h"
#include "platform/log.h"
#include "platform/scene.h"

namespace GameEngine::Infrastracture::Storages::detail {

platform::KeyValueStore* ResolveStore(platform::KeyValueStore* explicitStore) {
    if (explicitStore)
        return explicitStore;
    // Without a scene the result is null, which callers must test before use.
    platform::Scene* scene = Singletons::SingletonManager::GetScene();
    return scene ? scene->Prefs() : nullptr;
}

void LogNoStore(const char* operation, const std::string& key) {
    platform::log::Error("[PrefsStorage::{0}] no key-value store is available; '{1}' is not {2}", operation,
                         key, std::string_view(operation) == "Save" ? "saved" : "loaded");
}

// Keys are written as they are: a key holding braces must not be read as a format.
void LogMissingKey(const std::string& key) {
    platform::log::Write(platform::LogLevel::Warning, "Doesn't have key: " + key);
}

void LogCannotLoad(const std::string& typeName) {
    platform::log::Write(platform::LogLevel::Warning, "Cannot load with type " + typeName);
}

}  // namespace GameEngine::Infrastracture::Storages::detail

namespace GameEngine::Infrastracture::Storages {

SaveGroup::SaveGroup(platform::KeyValueStore* store) : _store(detail::ResolveStore(store)) {
    if (_store)
        _store->BeginGroup();
}

SaveGroup::~SaveGroup() {
    // The pointer kept since construction pairs this EndGroup with its BeginGroup even if the
    // scene has changed, so the store must outlive the group.
    if (_store)
        _store->EndGroup();
}

}  // namespace GameEngine::Infrastracture::Storages
