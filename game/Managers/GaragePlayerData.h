#pragma once

#include <cstdint>

#include "GameEngine/Infrastracture/Singletons/BaseSingletonPlayerData.h"
#include "GameEngine/Infrastracture/Types/SaveableValue.h"

namespace Managers {

/// Which car the player drives.
class GaragePlayerData final : public GameEngine::Infrastracture::Singletons::BaseSingletonPlayerData {
public:
    static constexpr const char* CurrentCarIdKey = "CurrentCarId";

    /// Id of the car the player drives; persistent under "CurrentCarId", default 0. Listeners (the
    /// player's car replaces its model) run on every change.
    GameEngine::Infrastracture::Types::SaveableValue<int32_t> currentCarId{CurrentCarIdKey, 0};
};

}  // namespace Managers
