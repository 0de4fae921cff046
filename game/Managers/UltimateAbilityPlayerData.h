#pragma once

#include <memory>

#include "GameEngine/Infrastracture/Singletons/BaseSingletonPlayerData.h"
#include "GameEngine/Infrastracture/Types/ClampValueFilter.h"
#include "GameEngine/Infrastracture/Types/Value.h"
#include "GameEngine/Infrastracture/Types/ValueInt.h"
#include "Managers/UltimateAbilityState.h"

namespace Managers {

/// The ability's charge and phase, watched by the player's car, the cameras, the sky, the particles and
/// the HUD. Not persistent: a run starts at charge 0, filling.
class UltimateAbilityPlayerData final
    : public GameEngine::Infrastracture::Singletons::BaseSingletonPlayerData {
public:
    /// `chargeValue`: the upper clamp of the charge.
    explicit UltimateAbilityPlayerData(int chargeValue)
        : currentUltimateValue(0,
                               std::make_shared<GameEngine::Infrastracture::Types::ClampValueFilter<int32_t>>(
                                   0, chargeValue)) {}

    /// The charge, 0 … chargeValue (every Set is clamped). Listeners run at once on every change.
    GameEngine::Infrastracture::Types::ValueInt currentUltimateValue;
    /// The phase; starts Filling. Listeners run at once on every change.
    GameEngine::Infrastracture::Types::Value<UltimateAbilityState> currentState{
        UltimateAbilityState::Filling};
};

}  // namespace Managers
