/*
 * Runs the ultimate ability as a three-phase machine driven by the physics step. FixedUpdate
 * changes the charge and picks the next phase, while ActivateAbility and DeactivateAbility check
 * the current phase before switching it. Charge and phase live in pd, whose listeners run during
 * the assignment, so the order of two writes decides what they see. The managers looked up in
 * OnSystemReady are optional: without them there is no haptic and the full charge is the general
 * one.
 */
#include "Managers/UltimateAbilityManager.h"

#include <stdexcept>
#include <string>

#include "GameEngine/Infrastracture/Singletons/SingletonManager.h"
#include "Managers/ProgressManager.h"
#include "Managers/VibrationsManager.h"
#include "platform/log.h"

namespace Managers {

using GameEngine::Gameplay::State;
using GameEngine::Infrastracture::Singletons::SingletonManager;

std::string ToString(UltimateAbilityState state) {
    switch (state) {
        case UltimateAbilityState::Filling:
            return "Filling";
        case UltimateAbilityState::WaitingActivation:
            return "WaitingActivation";
        case UltimateAbilityState::Activated:
            return "Activated";
    }
    // Reached only by a value outside the enumeration; FixedUpdate relies on it for its exception
    // text.
    return std::to_string(static_cast<int32_t>(state));
}

void UltimateAbilityManager::OnSystemReady() {
    _vibrationsManager = SingletonManager::Get<VibrationsManager>();
    _progressManager = SingletonManager::Get<ProgressManager>();
}

void UltimateAbilityManager::OnGameStarted() {
    ResetState();
}

void UltimateAbilityManager::FixedUpdate() {
    if (GameState() != State::Start)
        return;
    switch (pd.currentState.Get()) {
        case UltimateAbilityState::Filling:
            if (isAvailableToFillAbility.Invoke()) {
                pd.currentUltimateValue += d.increaseValuePerTick;
                // The threshold is read afresh each step. From empty, with the condition holding
                // throughout, 450 takes 225 steps at 2 per step and 800 takes 400.
                if (pd.currentUltimateValue.Get() >= OverrideChargeValue())
                    pd.currentState.Set(UltimateAbilityState::WaitingActivation);
            } else {
                // The clamp in pd stops this at 0, so a long failing condition builds up no debt.
                pd.currentUltimateValue -= d.decreaseValuePerTick;
            }
            break;
        case UltimateAbilityState::WaitingActivation:
            // Runs one step after the charge filled up; draining begins on the step after this
            // one.
            ActivateAbility();
            break;
        case UltimateAbilityState::Activated:
            pd.currentUltimateValue -= d.decreaseValuePerTickInActivatedState;
            // A full 800 lasts 267 steps at 3 per step: after 266 steps 2 is left, and the next
            // subtraction is clamped to 0.
            if (pd.currentUltimateValue.Get() <= 0)
                DeactivateAbility();
            break;
        default:
            throw std::out_of_range("[UltimateAbilityManager::FixedUpdate] ability state out of range: " +
                                    ToString(pd.currentState.Get()));
    }
}

void UltimateAbilityManager::ResetState() {
    // Phase first, so charge listeners called by the reset already find Filling.
    pd.currentState.Set(UltimateAbilityState::Filling);
    pd.currentUltimateValue.ResetValue();
}

void UltimateAbilityManager::ActivateAbility() {
    if (pd.currentState.Get() == UltimateAbilityState::Activated) {
        platform::log::Error("[UltimateAbilityManager::ActivateAbility] ability has already activated");
        return;
    }
    platform::log::Info("UltimateAbilityManager -> ActivateAbility");
    if (_vibrationsManager)
        _vibrationsManager->VibrateMedium();
    pd.currentState.Set(UltimateAbilityState::Activated);
}

void UltimateAbilityManager::DeactivateAbility() {
    if (pd.currentState.Get() != UltimateAbilityState::Activated) {
        platform::log::Error("[UltimateAbilityManager::DeactivateAbility] ability has incorrect state: {0}",
                             pd.currentState.Get());
        return;
    }
    platform::log::Info("UltimateAbilityManager -> DeactivateAbility");
    // Charge first, the reverse of ResetState: listeners told of Filling here already read the
    // emptied charge.
    pd.currentUltimateValue.ResetValue();
    pd.currentState.Set(UltimateAbilityState::Filling);
}

int UltimateAbilityManager::OverrideChargeValue() const {
    if (_progressManager) {
        const int level = _progressManager->progressLevel.Get();
        if (level == 1 || level == 2)
            return FirstLevelsChargeValue;
    }
    return d.chargeValue;
}

// The casts matter: integer division would give 0 for any charge below full. The divisor is 450 or
// 800, so it can't be zero.
float UltimateAbilityManager::Progress() const {
    return static_cast<float>(pd.currentUltimateValue.Get()) / static_cast<float>(OverrideChargeValue());
}

}  // namespace Managers
