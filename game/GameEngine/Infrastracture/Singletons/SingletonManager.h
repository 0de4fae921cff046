#pragma once

#include <cstdint>
#include <vector>

#include "GameEngine/Infrastracture/Singletons/Singleton.h"
#include "GameEngine/Utilities/TypeName.h"
#include "platform/log.h"

namespace GameEngine::Infrastracture::Singletons {

/// The registry of the game's singletons, in registration order. It refers to them and does not own
/// them (the bootstrap does). This is the one intended global of the game layer. Main thread only.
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
    template <class T>
    static T* Get() {
        for (Singleton* s : Registered())
            if (T* t = dynamic_cast<T*>(s))
                return t;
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

    /// Empties the registry without touching the singletons (tests, and the end of a bootstrap's run).
    static void Clear();

private:
    friend class Singleton;
    static std::vector<Singleton*>& Registered();
    /// Removal without the log line, for a singleton being destroyed.
    static void Forget(const Singleton& singleton);

    static inline uint64_t _version = 0;
};

}  // namespace GameEngine::Infrastracture::Singletons
