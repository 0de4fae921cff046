// Keeps an object turned toward a target or toward the main camera.
#pragma once

#include "GameEngine/Infrastracture/BehaviourExtended.h"
#include "platform/handle.h"
#include "platform/scene.h"

/// Every rendered frame, whatever the game state, turns the object's forward axis toward `target` (with
/// world up), or away from it with `inverseZ`. Without a target, or while the object stands exactly on
/// the target, it keeps its rotation.
class LookAtTarget final : public GameEngine::Infrastracture::BehaviourExtended {
public:
    /// Take the target from the scene's CameraController (its main camera) at creation. The controller
    /// must exist by then; one created later is not picked up.
    bool lookAtCamera = false;
    /// Turn the back to the target instead of the face: forward points from the target to the object.
    bool inverseZ = false;
    /// What to face; set in content, or filled at creation with lookAtCamera.
    platform::Handle<platform::SceneObject> target;

    void OnFrame() override;

protected:
    /// With lookAtCamera, target = the camera controller's main camera; then the base creation step.
    void OnCreated() override;
};
