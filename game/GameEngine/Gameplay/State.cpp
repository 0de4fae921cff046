/*
 * Converts state values to text and checks their range, accepting integers cast to State that
 * match no enumerator.
 */
#include "GameEngine/Gameplay/State.h"

#include <string>

namespace GameEngine::Gameplay {

std::string ToString(State state) {
    switch (state) {
        case State::None:
            return "None";
        case State::Idle:
            return "Idle";
        case State::Start:
            return "Start";
        case State::GameOver:
            return "GameOver";
        case State::LevelPass:
            return "LevelPass";
    }
    // Reached only when no case matched, so a value of 7 gives "7".
    return std::to_string(static_cast<int32_t>(state));
}

bool IsDefined(State state) {
    auto n = static_cast<int32_t>(state);
    // Relies on the enumerators being contiguous from None to LevelPass: -1 and 5 are rejected.
    return n >= static_cast<int32_t>(State::None) && n <= static_cast<int32_t>(State::LevelPass);
}

}  // namespace GameEngine::Gameplay
