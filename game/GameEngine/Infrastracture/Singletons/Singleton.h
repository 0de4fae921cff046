#pragma once

#include <string>

#include "GameEngine/Infrastracture/Interfaces/IInited.h"
#include "platform/handle.h"

namespace GameEngine::Infrastracture::Singletons {

/// Base of the game's managers: plain objects, one per class, created by the bootstrap and found with
/// SingletonManager::Get<T>().
///
/// Creation is two steps that always run together: construction (members, persistent values loaded),
/// then the init hook UpdateText() with the most-derived override; only then does the creator register
/// the singleton. BaseInitManager::CreateSingleton does all three.
///
/// A singleton carries a Lifetime, so a Handle<T> to it reads as empty once it is destroyed. Destroying a
/// registered singleton unregisters it silently. Main thread only.
class Singleton : public virtual Interfaces::IInited {
public:
    ~Singleton() override;
    Singleton(const Singleton&) = delete;
    Singleton& operator=(const Singleton&) = delete;

    /// The init hook. A second call only writes "[Singleton::Init] {0} was already inited". While the
    /// registry is incomplete, OnSystemReady is queued on BaseInitManager's onSingletonsInited; once it is
    /// complete, OnSystemReady runs here at once (before the creator registers this singleton).
    /// Overrides do their own set-up first and call this version last.
    void UpdateText() override;

    /// Back to not initialised, and out of the registry. Overrides undo their own set-up first (remove
    /// their listeners) and call this version last. Nothing in the game disposes its singletons.
    virtual void Dispose();

    /// Short class name of this object ("ScoreManager"), as the log lines print it.
    std::string ShortName() const;
    const platform::Lifetime& GetLifetime() const { return _lifetime; }

protected:
    Singleton() = default;
    /// Runs exactly once, when every singleton is registered: look partners up here. Does nothing by
    /// default.
    virtual void OnSystemReady() {}

    bool isInited = false;

private:
    platform::Lifetime _lifetime;
};

}  // namespace GameEngine::Infrastracture::Singletons
