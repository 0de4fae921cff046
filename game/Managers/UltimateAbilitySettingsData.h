#pragma once

#include "GameEngine/Infrastracture/Singletons/BaseSingletonSettingsData.h"

namespace Managers {

/// Tuning of the ultimate ability, set in code. Charge units are abstract; one tick is one physics step.
class UltimateAbilitySettingsData final
    : public GameEngine::Infrastracture::Singletons::BaseSingletonSettingsData {
public:
    /// Full charge from progress level 3 on; also the upper clamp of the charge.
    int chargeValue = 800;
    /// Gained per step while the fill condition holds.
    int increaseValuePerTick = 2;
    /// Lost per step while filling and the condition fails.
    int decreaseValuePerTick = 1;
    /// Used per step while the ability is active.
    int decreaseValuePerTickInActivatedState = 3;
};

}  // namespace Managers
