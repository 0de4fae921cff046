/*
 * Keeps a list of raw pointers and a version counter that moves with it. Each change to the list
 * must raise _version, because Get returns its kept pointer for as long as the version matches.
 */
#include "GameEngine/Infrastracture/Singletons/SingletonManager.h"

#include <algorithm>

namespace GameEngine::Infrastracture::Singletons {

std::vector<Singleton*>& SingletonManager::Registered() {
    // Never destroyed: singletons that outlive static destruction still unregister safely.
    static auto* registered = new std::vector<Singleton*>();
    return *registered;
}

void SingletonManager::Add(Singleton& singleton) {
    auto& list = Registered();
    // Compares addresses, not types: two objects of one class can both be registered, and Get then
    // returns the earlier one.
    if (std::find(list.begin(), list.end(), &singleton) != list.end()) {
        platform::log::Info("[SingletonManager::Add] {0} already has", singleton.ShortName());
        return;
    }
    list.push_back(&singleton);
    ++_version;
}

void SingletonManager::Remove(Singleton& singleton) {
    auto& list = Registered();
    auto it = std::find(list.begin(), list.end(), &singleton);
    if (it == list.end()) {
        platform::log::Info("[SingletonManager::Remove] can't remove {0}", singleton.ShortName());
        return;
    }
    list.erase(it);
    ++_version;
}

bool SingletonManager::Contains(const Singleton& singleton) {
    const auto& list = Registered();
    return std::find(list.begin(), list.end(), &singleton) != list.end();
}

void SingletonManager::Clear() {
    Registered().clear();
    // Without this step Get could go on returning singletons from before the clear.
    ++_version;
    _scene = nullptr;
}

void SingletonManager::Forget(const Singleton& singleton) {
    auto& list = Registered();
    // std::remove returns end when nothing matched, so an unregistered object leaves the version,
    // and the answers kept by Get, intact.
    auto it = std::remove(list.begin(), list.end(), &singleton);
    if (it == list.end())
        return;
    list.erase(it, list.end());
    ++_version;
}

}  // namespace GameEngine::Infrastracture::Singletons
