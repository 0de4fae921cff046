#pragma once

#include "BaseAgentControl.h"
#include "Managers/InputManager.h"
#include "Managers/UltimateAbilityState.h"
#include "platform/handle.h"
#include "platform/scene.h"
#include "platform/vehicle.h"

namespace Managers {
class GarageManager;
class UltimateAbilityManager;
}  // namespace Managers

namespace Gameplay {

/// The player's car: drives while the screen is held (the Jump flag), shows the garage's current car
/// model, contributes the ultimate ability's speed condition and applies the ability's collision rule.
class PlayerControl final : public BaseAgentControl {
public:
    /// Physics layers whose collisions the active ultimate ability switches off: the player's car body
    /// and the moving obstacle parts.
    static constexpr int PlayerLayer = 9;
    static constexpr int ObstaclesLayer = 10;

    /// The car's vehicle controller (set in the car template).
    platform::Handle<platform::VehicleController> vehicleController;
    /// The car model currently shown: a child of the car, replaced whenever the current car changes.
    platform::Handle<platform::SceneObject> currentCarObject;

    /// Replaces the shown model with a copy of the catalogue entry's carTemplate at the car's origin.
    /// The old model is destroyed first (gone at the end of the frame). An id that names no catalogue
    /// entry, or an entry without a template, is logged and keeps the current model.
    void OnCarChanged(int carId);
    /// Layers 9 and 10 stop colliding when `newState` is Activated and collide again for any other phase.
    void OnAbilityStateChanged(Managers::UltimateAbilityState newState);
    /// During a race and outside a reset, `driving` follows the Jump flag; otherwise the report is
    /// ignored (it is not replayed later: a finger held through a reset must be lifted and pressed again).
    void OnButtonsClicked(Managers::InputManager::Button buttonState);
    /// The ultimate ability's fill condition: faster than half the top speed.
    bool CheckFillingAbility() const;

protected:
    void OnCreated() override;
    void OnSystemReady() override;
    void OnDestroyed() override;
    void OnGameStarted() override;
    void OnLevelChanged(platform::Handle<Level> newLevel) override;

private:
    platform::Handle<Managers::GarageManager> _garageManager;
    platform::Handle<Managers::InputManager> _inputManager;
    platform::Handle<Managers::UltimateAbilityManager> _ultaManager;
};

}  // namespace Gameplay
