#pragma once

#include "GameEngine/Gameplay/BaseGameManager.h"
#include "GameEngine/Gameplay/GameStateHooks.h"
#include "GameEngine/Gameplay/State.h"
#include "platform/handle.h"
#include "platform/scene.h"

namespace GameEngine::Infrastracture {

/// Base of the game's own scene behaviours: connects a behaviour to the registry once the registry is
/// complete, and to the game state through per-state hooks.
///
/// At its first frame the behaviour becomes ready at once if the registry is complete, otherwise when
/// the bootstrap completes it. Becoming ready (OnSystemReady) sets IsReady, looks up the game manager,
/// adds two listeners to gameState (OnGameStateChanged without argument, then OnStateChanged taking the
/// value) and runs the specific hook for the current state once, but not OnStateChanged. On every later
/// change the specific hook runs in the first pass of the notification and OnStateChanged in the second
/// (see BaseGameManager). Destroying the behaviour removes both listeners. A behaviour that never
/// reaches its first frame (an object that stays inactive) never becomes ready.
class BehaviourExtended : public platform::Behaviour, protected Gameplay::GameStateHooks {
public:
    ~BehaviourExtended() override;

    /// False at creation, true once OnSystemReady has run; never reset.
    bool IsReady() const { return _isReady; }

protected:
    /// Does nothing: subclasses only gather their own components here.
    void OnCreated() override {}
    void OnFirstFrame() override;
    /// RemoveAllListeners(). Subclasses remove their own listeners and call this version.
    void OnDestroyed() override;

    /// Subclasses look up singletons and scene singletons here and subscribe to other values; each
    /// override decides whether its look-ups come before or after this version (and so before or after
    /// the first state hook).
    virtual void OnSystemReady();
    virtual void OnStateChanged(Gameplay::State newState) { (void)newState; }

    /// Removes the two game-state listeners; nothing when the behaviour is not ready. IsReady stays.
    void RemoveAllListeners();

    /// The current game state; valid once the behaviour is ready (None before, or without a manager).
    Gameplay::State GameState() const;

    platform::Handle<Gameplay::BaseGameManager> gameManager;

private:
    void OnGameStateChanged();

    bool _isReady = false;
};

}  // namespace GameEngine::Infrastracture
