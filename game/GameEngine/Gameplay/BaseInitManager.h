#pragma once

#include <cstdint>
#include <memory>
#include <type_traits>
#include <utility>
#include <vector>

#include "GameEngine/Infrastracture/Interfaces/IFixedUpdate.h"
#include "GameEngine/Infrastracture/Interfaces/IUpdate.h"
#include "GameEngine/Infrastracture/Singletons/Singleton.h"
#include "GameEngine/Infrastracture/Singletons/SingletonManager.h"
#include "GameEngine/Infrastracture/Types/Event.h"
#include "platform/scene.h"

namespace GameEngine::Gameplay {

/// A creation list: singleton classes in the order a bootstrap creates them (CreateSingletons).
template <class... T>
struct SingletonList {};

/// The bootstrap: the one scene behaviour that turns the engine's events into the game's life cycle.
///
/// OnCreated creates every singleton (InitSingletons), completes the registry, lets every queued
/// OnSystemReady run and then calls Awake() on the IAwake singletons. From then on it forwards the
/// engine's frame (IUpdate), physics-step (IFixedUpdate), pause (IApplicationPause) and quit (IQuit)
/// events to the registered singletons, in registration order, each pass over a fresh list taken when
/// it starts. The dispatches do not guard: an exception from a singleton ends that pass and reaches the
/// engine, which logs it.
///
/// The bootstrap hands the singletons the engine: the registry holds its scene (SingletonManager::
/// GetScene) from before the first singleton is created. It owns the singletons it creates. When the
/// bootstrap that completed the registry is destroyed, the run's timers are released, its singletons
/// are destroyed in reverse creation order (each takes down what it set up, main-thread dispatch
/// included) and the framework's static state returns to what it was at program start
/// (ResetStaticState), so a later run in the same process starts afresh. A second bootstrap in the same
/// run logs a warning and stays inert.
class BaseInitManager : public platform::Behaviour {
public:
    /// Callbacks queued by singletons and scene behaviours that became initialised before the registry
    /// was complete; run once, in the order they were appended, by InitSingletons.
    static Infrastracture::Types::Event<> onSingletonsInited;

    /// True from the moment the registry is complete.
    static bool IsInited() { return _isInited; }

    /// Back to program start for the state the framework keeps class-wide: the registry is emptied (and
    /// forgets its scene), IsInited is false, onSingletonsInited is empty, and the Invoker's timers are
    /// released. Touches no singleton. For tests, and for the end of the bootstrap that completed the
    /// registry.
    static void ResetStaticState();

    ~BaseInitManager() override;

protected:
    BaseInitManager() = default;

    /// Base version: IsInited becomes true, then every callback of onSingletonsInited runs in order.
    /// Subclasses create their singletons (CreateSingleton) in their order, then call this version.
    virtual void InitSingletons();

    void OnCreated() override;
    void OnFrame() override;
    void OnPhysicsStep() override;
    void OnPause(bool pauseStatus) override;
    void OnQuit() override;

    /// Creates a T (members set, persistent values loaded), runs its init hook, registers it and keeps
    /// it until this bootstrap is destroyed.
    template <class T, class... Args>
    T& CreateSingleton(Args&&... args) {
        auto owned = std::make_unique<T>(std::forward<Args>(args)...);
        T& singleton = *owned;
        _owned.push_back(std::move(owned));
        singleton.UpdateText();
        Infrastracture::Singletons::SingletonManager::Add(singleton);
        return singleton;
    }

    /// Creates every class of `list` in the list's order (CreateSingleton, default-constructed), leaving
    /// out the classes of `without`, each of which must be in `list`.
    template <class... T, class... Without>
    void CreateSingletons(SingletonList<T...>, SingletonList<Without...> = {}) {
        static_assert((InList<Without, T...> && ...), "a class to leave out is not in the creation list");
        (CreateUnlessListed<T, Without...>(), ...);  // a comma fold runs left to right
    }

private:
    template <class U, class... T>
    static constexpr bool InList = (std::is_same_v<U, T> || ...);

    template <class T, class... Without>
    void CreateUnlessListed() {
        if constexpr (!InList<T, Without...>)
            CreateSingleton<T>();
    }

    /// The registered singletons that are an I, rebuilt only when the registry has changed, so a pass
    /// costs no allocation. A pass holds its list, so a change made during the pass does not touch it.
    template <class I>
    class DispatchList {
    public:
        std::shared_ptr<const std::vector<I*>> Current() {
            using Infrastracture::Singletons::SingletonManager;
            if (!_list || _version != SingletonManager::Version()) {
                _list = std::make_shared<const std::vector<I*>>(SingletonManager::GetSingletons<I>());
                _version = SingletonManager::Version();
            }
            return _list;
        }

    private:
        std::shared_ptr<const std::vector<I*>> _list;
        uint64_t _version = 0;
    };

    static inline bool _isInited = false;
    bool _completedRegistry = false;  // this bootstrap created the run's singletons
    std::vector<std::unique_ptr<Infrastracture::Singletons::Singleton>> _owned;  // creation order
    DispatchList<Infrastracture::Interfaces::IUpdate> _updates;
    DispatchList<Infrastracture::Interfaces::IFixedUpdate> _fixedUpdates;
};

}  // namespace GameEngine::Gameplay
