#pragma once

#include <fmt/format.h>

#include <cstdint>
#include <string>
#include <string_view>

namespace Managers {

/// Phase of the ultimate ability (UltimateAbilityManager::pd.currentState).
enum class UltimateAbilityState : int32_t { Filling = 0, WaitingActivation = 1, Activated = 2 };

/// The enumerator's name ("Filling"); the number for a value outside the enumeration.
std::string ToString(UltimateAbilityState state);

}  // namespace Managers

template <>
struct fmt::formatter<Managers::UltimateAbilityState> : fmt::formatter<std::string_view> {
    auto format(Managers::UltimateAbilityState state, format_context& ctx) const {
        return fmt::formatter<std::string_view>::format(Managers::ToString(state), ctx);
    }
};
