#pragma once

#include "GameEngine/Gameplay/State.h"

namespace GameEngine::Gameplay {

/// The per-state hooks that the game's behaviours and managers override, and the switch that picks
/// the one for a state. Mixed into BehaviourExtended and SingletonWithGameState, which decide when the
/// switch runs.
class GameStateHooks {
protected:
    virtual ~GameStateHooks() = default;

    virtual void OnGameIdle() {}
    virtual void OnGameStarted() {}
    virtual void OnGameOver() {}
    virtual void OnLevelPassed() {}

    /// Runs the hook for `state`; nothing for None. A state outside the enumeration throws
    /// std::out_of_range with "[<where>] game state <number> is out of range".
    void RunStateHook(State state, const char* where);
};

}  // namespace GameEngine::Gameplay
