/*
 * Turns ability phase changes into a priority for the ability camera. The ready step finds the
 * manager and subscribes, each later change reaches the listener, which sets one of two
 * priorities, and the destroy step unsubscribes through the stored handle.
 */
#include "CameraController.h"

#include "GameEngine/Infrastracture/Singletons/SingletonManager.h"
#include "Managers/UltimateAbilityManager.h"
#include "platform/log.h"

using GameEngine::Infrastracture::Singletons::SingletonManager;
using Managers::UltimateAbilityState;

platform::Transform* CameraController::CameraTransform() const {
    platform::SceneObject* camera = cameraTransform.Get();
    // The pointer belongs to the scene object, so it is good only while that object lives.
    return camera ? &camera->GetTransform() : nullptr;
}

void CameraController::OnSystemReady() {
    BehaviourExtended::OnSystemReady();
    if (!ultaVirtualCamera)
        platform::log::Error(
            "[CameraController] {0} has no ability camera (ultaVirtualCamera); the ability "
            "keeps the current shot",
            Object().Name());
    if (!cameraTransform)
        platform::log::Warning(
            "[CameraController] {0} names no main camera (cameraTransform); effects that face "
            "the camera face nothing",
            Object().Name());
    _ultaManager = SingletonManager::Get<Managers::UltimateAbilityManager>();
    // Without a manager nothing is subscribed, and the ability camera keeps its scene priority.
    if (auto* ulta = _ultaManager.Get())
        ulta->pd.currentState.AddListener(this, &CameraController::OnUltimateAbilityStateChanged);
}

void CameraController::OnDestroyed() {
    // Must come before the handle is reset, which is the way back to the manager; null when none
    // was found.
    if (auto* ulta = _ultaManager.Get())
        ulta->pd.currentState.RemoveListener(this, &CameraController::OnUltimateAbilityStateChanged);
    _ultaManager.Reset();
    BehaviourExtended::OnDestroyed();
}

void CameraController::OnUltimateAbilityStateChanged(UltimateAbilityState newState) {
    platform::VirtualCamera* camera = ultaVirtualCamera.Get();
    if (!camera)
        return;  // reported when the controller became ready
    camera->SetPriority(newState == UltimateAbilityState::Activated ? HighPriority : LowPriority);
}
