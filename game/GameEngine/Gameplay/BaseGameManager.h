#pragma once

#include "GameEngine/Gameplay/State.h"
#include "GameEngine/Infrastracture/Singletons/Singleton.h"
#include "GameEngine/Infrastracture/Types/Value.h"

namespace GameEngine::Gameplay {

/// Owner of the game state, the hub the whole game runs on.
///
/// On each effective change of gameState the listeners without argument run first (every
/// SingletonWithGameState in creation order: its specific hook, then its OnStateChanged; then every ready
/// BehaviourExtended in the order it became ready: its specific hook), then the listeners taking the
/// value: the log line "New game state: {0}" and every ready behaviour's OnStateChanged, in the order
/// they were added. None of the operations checks the current state; setting the state already held
/// does nothing at all.
class BaseGameManager : public Infrastracture::Singletons::Singleton {
public:
    /// Everyone else only reads it and listens to it.
    Infrastracture::Types::Value<State> gameState{State::None};

    void StartGame();
    void GameOver();
    void LevelPass();

    /// Removes the state log listener, then Singleton::Dispose.
    void Dispose() override;

protected:
    BaseGameManager() = default;

    /// Schedules the move to Idle 0.1 s from now (TimerInvoker::Delay), then adds the state log
    /// listener. Subclasses look up their partners first and call this version last.
    void OnSystemReady() override;

private:
    void OnStateChanged(State newState);
};

}  // namespace GameEngine::Gameplay
