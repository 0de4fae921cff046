// The race's cameras: the player's follow camera, the ability camera and the main camera's transform.
#pragma once

#include <cstdint>

#include "GameEngine/Infrastracture/Singletons/SceneSingleton.h"
#include "Managers/UltimateAbilityState.h"
#include "platform/camera.h"
#include "platform/handle.h"
#include "platform/scene.h"

namespace Managers {
class UltimateAbilityManager;
}

/// Owns the player and ability virtual cameras and names the main camera. The game never moves a camera
/// itself; it only changes priorities, and the camera brain makes the highest one live:
///
///     ability camera  16 while the ability is Activated, 0 after any other phase change
///     zone camera     15 while the player's car is inside its zone, 10 otherwise (VirtualCameraCollider)
///     player camera   its scene priority, never changed by code
///
/// so the ladder holds when the player camera's scene priority lies above 10 and below 15 and the ability
/// camera's scene priority is below the player camera's. Before the first ability phase change the ability
/// camera keeps its scene priority. One per scene (SceneSingleton).
class CameraController final
    : public GameEngine::Infrastracture::Singletons::SceneSingleton<CameraController> {
public:
    /// Ability camera priority while the ability is active; above every zone camera.
    static constexpr int32_t HighPriority = 16;
    /// Ability camera priority otherwise.
    static constexpr int32_t LowPriority = 0;

    /// The main camera's object (the one with the Camera and its brain); LookAtTarget faces it.
    platform::Handle<platform::SceneObject> cameraTransform;
    /// The player's follow camera; not touched by code.
    platform::Handle<platform::VirtualCamera> playerVirtualCamera;
    /// The ability camera.
    platform::Handle<platform::VirtualCamera> ultaVirtualCamera;

    /// The main camera's transform; nullptr when the scene names none (or it is gone).
    platform::Transform* CameraTransform() const;

    /// Listener of the ability phase: HighPriority for Activated, LowPriority for any other phase.
    void OnUltimateAbilityStateChanged(Managers::UltimateAbilityState newState);

protected:
    /// The base ready step first, then listens to the ability phase (not called at subscription).
    void OnSystemReady() override;
    /// Stops listening to the ability phase, then the base destroy step.
    void OnDestroyed() override;

private:
    platform::Handle<Managers::UltimateAbilityManager> _ultaManager;
};
