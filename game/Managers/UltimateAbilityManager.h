#pragma once

#include "GameEngine/Infrastracture/Interfaces/IFixedUpdate.h"
#include "GameEngine/Infrastracture/Singletons/SingletonWithGameState.h"
#include "Managers/UltimateAbilityPlayerData.h"
#include "Managers/UltimateAbilitySettingsData.h"
#include "MultiPredicate.h"

namespace Managers {

class VibrationsManager;
class ProgressManager;

/// The ultimate ability: during a race its charge rises while the fill condition holds and drains
/// slowly otherwise; when full it activates by itself (one step in WaitingActivation), drains quickly
/// while Activated and returns to Filling when the charge is used up. Every race start resets it.
/// Outside the Start state nothing ticks, so a phase reached at the end of a race stays until the next.
class UltimateAbilityManager final : public GameEngine::Infrastracture::Singletons::SingletonWithGameState,
                                     public GameEngine::Infrastracture::Interfaces::IFixedUpdate {
public:
    /// Full charge on progress levels 1 and 2 (OverrideChargeValue).
    static constexpr int FirstLevelsChargeValue = 450;

    /// Settings; fixed for the run.
    const UltimateAbilitySettingsData d{};
    /// Charge and phase, the charge clamped to 0 … d.chargeValue.
    UltimateAbilityPlayerData pd{d.chargeValue};
    /// The fill condition (And; true when empty). The player's car adds its speed test while it exists.
    MultiPredicate isAvailableToFillAbility{MultiPredicate::Operation::And};

    /// Every physics step; acts only while the game state is Start.
    void FixedUpdate() override;

    /// Phase Filling, then the charge back to 0 (in that order, each telling its listeners).
    void ResetState();
    /// Logs "UltimateAbilityManager -> ActivateAbility", plays the medium haptic and sets Activated; an
    /// ability already active only logs an error.
    void ActivateAbility();
    /// Logs "UltimateAbilityManager -> DeactivateAbility", charge 0, then phase Filling; from any phase
    /// other than Activated it only logs an error naming the phase.
    void DeactivateAbility();

    /// 450 on progress levels 1 and 2, d.chargeValue otherwise (also before the progress manager is known).
    int OverrideChargeValue() const;
    /// Charge / OverrideChargeValue: the HUD's fill amount (may pass 1 on the first levels' clamp of 800).
    float Progress() const;

protected:
    void OnSystemReady() override;
    void OnGameStarted() override;

private:
    VibrationsManager* _vibrationsManager = nullptr;
    ProgressManager* _progressManager = nullptr;
};

}  // namespace Managers
