/*
 * Maps a state to its virtual hook, so subclasses override hooks instead of switching on the
 * state.
 */
#include "GameEngine/Gameplay/GameStateHooks.h"

#include <stdexcept>
#include <string>

namespace GameEngine::Gameplay {

void GameStateHooks::RunStateHook(State state, const char* where) {
    switch (state) {
        case State::None:
            // None is valid but has no hook; without this case it would reach the default and
            // throw.
            break;
        case State::Idle:
            OnGameIdle();
            break;
        case State::Start:
            OnGameStarted();
            break;
        case State::GameOver:
            OnGameOver();
            break;
        case State::LevelPass:
            OnLevelPassed();
            break;
        // Catches numbers cast to State that match no case above.
        default:
            throw std::out_of_range(std::string("[") + where + "] game state " +
                                    std::to_string(static_cast<int32_t>(state)) + " is out of range");
    }
}

}  // namespace GameEngine::Gameplay
