#pragma once

#include <cstdint>
#include <vector>

#include "GameEngine/Infrastracture/Singletons/Singleton.h"
#include "GameEngine/Utilities/TypeName.h"
#include "platform/log.h"

namespace platform {
class Scene;
}

namespace GameEngine::Infrastracture::Singletons {

/// The registry of the game's singletons, in registration order. It refers to them and does not own
/// them (the bootstrap does). This is the one intended global of the game layer. Main thread only.
///
/// It also holds the scene the bootstrap runs in: singletons and the game's static helpers (Utils,
/// TimerInvoker::Delay, IListExtensions, the persistent values' store, ...) reach the engine's services
/// through it (platform::Scene's GetTime, GetRandom, Resources, Prefs, Timers, Tasks, ...), never
/// through a global of their own.
class SingletonManager final {
public:
    SingletonManager() = delete;

    /// Appends `singleton` unless this very object is registered already; then it writes
    /// "[SingletonManager::Add] {0} already has" with the short class name.
    static void Add(Singleton& singleton);
    /// Removes `singleton`; an object that is not registered writes "[SingletonManager::Remove] can't
    /// remove {0}" with the short class name.
    static void Remove(Singleton& singleton);

    /// The first registered singleton that is a T (the class, a subclass or an implementer of interface
    /// T). None: writes the error "[SingletonManager::Get] don't have singleton with type {0}" with T's
    /// full name ("GameEngine.Gameplay.BaseGameManager") and returns nullptr.
    /// The answer is kept per type until the registry next changes (Version), so a look-up in every
    /// frame costs a comparison.
    template <class T>
    static T* Get() {
        static uint64_t foundAt = 0;  // the Version the kept answer belongs to; 0 = none kept
        static T* found = nullptr;
        if (foundAt == _version && found)
            return found;
        for (Singleton* s : Registered())
            if (T* t = dynamic_cast<T*>(s)) {
                found = t;
                foundAt = _version;
                return t;
            }
        platform::log::Error("[SingletonManager::Get] don't have singleton with type {0}",
                             Utilities::FullTypeName<T>());
        return nullptr;
    }

    /// A fresh list of every registered singleton that is a T, in registration order; later
    /// registrations and removals do not touch it.
    template <class T>
    static std::vector<T*> GetSingletons() {
        std::vector<T*> out;
        for (Singleton* s : Registered())
            if (T* t = dynamic_cast<T*>(s))
                out.push_back(t);
        return out;
    }

    static bool Contains(const Singleton& singleton);
    /// Grows by one on every change of the registry, so callers may keep a list built from it until the
    /// next change.
    static uint64_t Version() { return _version; }
    static size_t Count() { return Registered().size(); }

    /// The scene of the bootstrap whose singletons this registry holds, set by that bootstrap before it
    /// creates the first one and valid until Clear (which the bootstrap runs when it goes); nullptr
    /// before, and after Clear.
    static platform::Scene* GetScene() { return _scene; }
    /// Hands the registry the scene whose engine services the singletons use (the bootstrap; tests that
    /// run game code on an engine of their own). Does not touch the registered singletons.
    static void SetScene(platform::Scene* scene) { _scene = scene; }

    /// Empties the registry and forgets its scene, without touching the singletons (tests, and the end of
    /// a bootstrap's run).
    static void Clear();

private:
    friend class Singleton;
    static std::vector<Singleton*>& Registered();
    /// Removal without the log line, for a singleton being destroyed.
    static void Forget(const Singleton& singleton);

    static inline uint64_t _version = 1;  // kept answers of Get belong to a version; 0 means none
    static inline platform::Scene* _scene = nullptr;
};

}  // namespace GameEngine::Infrastracture::Singletons
