/*
 * Settles what to face once, at creation, then recomputes the rotation from both positions in
 * every frame, with the target handle as the only link between the two steps.
 */
#include "LookAtTarget.h"

#include "CameraController.h"
#include "platform/log.h"
#include "platform/math.h"

void LookAtTarget::OnCreated() {
    if (lookAtCamera) {
        // Found without creating one: an empty controller made here would hide the scene's own later.
        if (!GetScene().FindObjectOfType<CameraController>()) {
            platform::log::Error(
                "[LookAtTarget] {0} should face the camera, but there is no CameraController yet",
                Object().Name());
        } else {
            target = CameraController::GetInstance(GetScene()).cameraTransform;
            if (!target)
                platform::log::Warning(
                    "[LookAtTarget] {0}: the CameraController names no main camera to face", Object().Name());
        }
    }
    BehaviourExtended::OnCreated();
}

void LookAtTarget::OnFrame() {
    const platform::SceneObject* aim = target.Get();
    if (!aim)
        return;
    platform::Transform& self = GetTransform();
    const platform::Vector3 own = self.Position();
    const platform::Vector3 other = aim->GetTransform().Position();
    // With the object at z 0 and the target at z 5, forward is +z, or -z with inverseZ.
    const platform::Vector3 direction = inverseZ ? own - other : other - own;
    // The limit applies to the squared length, so it means a distance of 1e-6.
    if (direction.SqrMagnitude() < 1e-12f)
        return;  // on the target: no direction to face
    self.SetRotation(platform::Quaternion::LookRotation(direction, platform::Vector3::Up()));
}
