/*
 * Connects the player's car to three managers: input reports switch driving on and off, the
 * ability manager asks for the fill condition and announces its phases, and the garage announces
 * which car to show. OnSystemReady subscribes and OnDestroyed unsubscribes, both through handles,
 * so a manager that is absent is skipped. Game start stops and resets the car, and a level change
 * places it at the new spawn point.
 */
#include "Gameplay/PlayerControl.h"

#include "GameEngine/Infrastracture/Singletons/SingletonManager.h"
#include "GameEngine/Infrastracture/Types/Delegate.h"
#include "Managers/GarageManager.h"
#include "Managers/UltimateAbilityManager.h"
#include "Route/CarAIControl.h"
#include "platform/log.h"
#include "platform/physics.h"
#include "platform/resources.h"

namespace Gameplay {

using GameEngine::Gameplay::State;
using GameEngine::Infrastracture::Singletons::SingletonManager;
using GameEngine::Infrastracture::Types::MakeDelegate;

void PlayerControl::OnCreated() {
    BaseAgentControl::OnCreated();
    // A missing controller does not stop the set-up, because CheckFillingAbility tests the handle
    // itself and answers false without one.
    if (!vehicleController)
        platform::log::Error("[PlayerControl] {0} has no vehicleController; the ability cannot fill",
                             Object().Name());
}

void PlayerControl::OnSystemReady() {
    _inputManager = SingletonManager::Get<Managers::InputManager>();
    if (auto* input = _inputManager.Get())
        input->OnButtonsClick.Add(MakeDelegate(this, &PlayerControl::OnButtonsClicked));

    _ultaManager = SingletonManager::Get<Managers::UltimateAbilityManager>();
    if (auto* ulta = _ultaManager.Get()) {
        ulta->isAvailableToFillAbility += MakeDelegate(this, &PlayerControl::CheckFillingAbility);
        ulta->pd.currentState.AddListener(this, &PlayerControl::OnAbilityStateChanged);
    }

    _garageManager = SingletonManager::Get<Managers::GarageManager>();
    if (auto* garage = _garageManager.Get()) {
        garage->playerData.currentCarId.AddListener(this, &PlayerControl::OnCarChanged);
        // Applies the current id directly, so that a model is shown without waiting for the player
        // to change cars.
        OnCarChanged(garage->playerData.currentCarId.Get());
    }

    BaseAgentControl::OnSystemReady();
}

// The delegates are built anew from the same object and methods, so each subscription added in
// OnSystemReady needs its matching removal here.
void PlayerControl::OnDestroyed() {
    if (auto* input = _inputManager.Get())
        input->OnButtonsClick.Remove(MakeDelegate(this, &PlayerControl::OnButtonsClicked));
    if (auto* ulta = _ultaManager.Get()) {
        ulta->isAvailableToFillAbility -= MakeDelegate(this, &PlayerControl::CheckFillingAbility);
        ulta->pd.currentState.RemoveListener(this, &PlayerControl::OnAbilityStateChanged);
    }
    if (auto* garage = _garageManager.Get())
        garage->playerData.currentCarId.RemoveListener(this, &PlayerControl::OnCarChanged);
    BaseAgentControl::OnDestroyed();
}

void PlayerControl::OnCarChanged(int carId) {
    Managers::GarageManager* garage = _garageManager.Get();
    const Game::Data::ShopElementData* entry = garage ? garage->GetShopDataById(carId) : nullptr;
    if (!entry)
        return;  // GetShopDataById has logged the unknown id
    // This check and the one above come before the old model is destroyed, so a bad entry cannot
    // leave the car without a model.
    if (!entry->carTemplate) {
        platform::log::Error("[PlayerControl::OnCarChanged] car {0} has no carTemplate", carId);
        return;
    }
    if (platform::SceneObject* old = currentCarObject.Get())
        GetScene().Destroy(*old);
    platform::SceneObject& model = platform::Instantiate(entry->carTemplate, GetScene(), &GetTransform());
    // The model is a child of the car, so a zero local position puts it at the car's origin,
    // whatever position its template carries. Its rotation is left alone.
    model.GetTransform().SetLocalPosition(platform::Vector3::Zero());
    currentCarObject = &model;
}

void PlayerControl::OnGameStarted() {
    BaseAgentControl::OnGameStarted();
    // Driving is switched off before the reset, so a hold left over from earlier does not carry
    // into the new game.
    SetDriving(false);
    Reset();
}

void PlayerControl::OnLevelChanged(platform::Handle<Level> newLevel) {
    const Level* level = newLevel.Get();
    // Without a level or a spawn point, startPosition and the car's place stay as they were.
    if (!level)
        return;
    if (!level->playerSpawnPoint)
        return;  // reported by the level when it was created
    startPosition = level->playerSpawnPoint->Position();
    MoveTo(startPosition);
}

void PlayerControl::OnAbilityStateChanged(Managers::UltimateAbilityState newState) {
    platform::PhysicsWorld* world = GetScene().Physics();
    if (!world) {
        platform::log::Error(
            "[PlayerControl::OnAbilityStateChanged] no physics world to change layers {0} and {1} in",
            PlayerLayer, ObstaclesLayer);
        return;
    }
    // The flag is worked out afresh for each phase, so leaving Activated for whichever phase
    // restores the collisions. The rule is set on the physics world for the two layers, not on
    // this car alone.
    world->IgnoreLayerCollision(PlayerLayer, ObstaclesLayer,
                                newState == Managers::UltimateAbilityState::Activated);
}

void PlayerControl::OnButtonsClicked(Managers::InputManager::Button buttonState) {
    if (GameState() != State::Start || waitingReset)
        return;
    // Other flags in the report make no difference, and a report without Jump stops the driving.
    SetDriving(Managers::InputManager::HasFlag(buttonState, Managers::InputManager::Button::Jump));
}

bool PlayerControl::CheckFillingAbility() const {
    const platform::VehicleController* vehicle = vehicleController.Get();
    // The comparison is strict: with a top speed of 40, a speed of 20 does not fill the ability
    // and 21 does.
    return vehicle && vehicle->CurrentSpeed() > 0.5f * vehicle->MaxSpeed();
}

}  // namespace Gameplay
