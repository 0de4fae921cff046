#pragma once

#include <cstdint>
#include <limits>
#include <memory>

#include "GameEngine/Infrastracture/Singletons/BaseSingletonPlayerData.h"
#include "GameEngine/Infrastracture/Types/ClampValueFilter.h"
#include "GameEngine/Infrastracture/Types/SaveableValue.h"

namespace Managers {

/// The player's money balance.
class MoneyPlayerData final : public GameEngine::Infrastracture::Singletons::BaseSingletonPlayerData {
public:
    static constexpr const char* MoneyKey = "Money";

    /// Persistent under "Money", default 0, every value (the stored one included) clamped to
    /// 0 … 2147483647, so the balance is never negative.
    GameEngine::Infrastracture::Types::SaveableValue<int32_t> money{
        MoneyKey,
        std::make_shared<GameEngine::Infrastracture::Types::ClampValueFilter<int32_t>>(
            0, std::numeric_limits<int32_t>::max()),
        0};
};

}  // namespace Managers
