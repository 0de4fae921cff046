#pragma once

#include <fmt/format.h>

#include <cstdint>
#include <string>
#include <string_view>

namespace GameEngine::Gameplay {

/// The game state held by BaseGameManager::gameState.
enum class State : int32_t { None = 0, Idle = 1, Start = 2, GameOver = 3, LevelPass = 4 };

/// The enumerator's name ("Idle"); the number for a value outside the enumeration.
std::string ToString(State state);
/// False for a value outside the five states.
bool IsDefined(State state);

}  // namespace GameEngine::Gameplay

template <>
struct fmt::formatter<GameEngine::Gameplay::State> : fmt::formatter<std::string_view> {
    auto format(GameEngine::Gameplay::State state, format_context& ctx) const {
        return fmt::formatter<std::string_view>::format(GameEngine::Gameplay::ToString(state), ctx);
    }
};
