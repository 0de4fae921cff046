// Cameras: the Camera that draws, virtual cameras that say where a shot should be, and the brain
// that makes the highest-priority virtual camera live and blends between shots.
//
// Virtual cameras and brains are plain logic: they run in headless runs too (UpdatePresentation),
// so tests and the game can ask which camera is live without a renderer.
#pragma once

#include <cstdint>
#include <memory>

#include "platform/handle.h"
#include "platform/math.h"
#include "platform/scene.h"

namespace platform {

class RenderTarget;

/// Draws the scene as seen from its object (looking along +Z, +Y up).
class Camera : public Component {
public:
    float fieldOfView = 60.0f;  ///< vertical, degrees
    float nearClip = 0.3f;      ///< metres
    float farClip = 1000.0f;    ///< metres
    bool clearToSky = true;     ///< false clears to backgroundColor instead of drawing the sky
    Color backgroundColor{0.2f, 0.2f, 0.25f, 1.0f};
    int depth = 0;  ///< cameras draw in increasing depth; later ones draw over earlier ones
    uint32_t cullingMask = 0xFFFFFFFFu;           ///< bit n set: objects on layer n are drawn
    std::shared_ptr<RenderTarget> targetTexture;  ///< nullptr draws to the screen

    /// The effective camera with the lowest depth that draws to the screen (first created on a
    /// tie); nullptr when there is none.
    static Camera* Main(const Scene& scene);
    /// Where `world` appears: x and y in 0…1 from the bottom left of the view, z the distance in
    /// metres in front of the camera (negative behind it). `aspect` is width / height.
    Vector3 WorldToViewportPoint(Vector3 world, float aspect) const;
};

/// A shot: where the camera should be and where it should look. The live one (chosen by a
/// CameraBrain) drives the real camera. Its own object's transform is the shot's pose; with a follow
/// target it moves the object behind the target, with a look-at target it turns the object to it.
class VirtualCamera : public Component {
public:
    /// Higher wins. A change, through SetPriority or by writing the field, makes this camera the
    /// most recent among equal priorities (a direct write counts from when it is next looked at).
    int priority = 10;
    /// What to stay near; empty: the object keeps its place.
    Handle<SceneObject> follow;
    /// What to aim at; empty: the object keeps its rotation.
    Handle<SceneObject> lookAt;

    int Priority() const { return priority; }
    void SetPriority(int value);
    void SetFollow(Transform* target);
    Transform* Follow() const;
    void SetLookAt(Transform* target);
    Transform* LookAt() const;

    /// Where to stay relative to the follow target: in the target's heading (x right, y up, z forward,
    /// its forward axis laid flat, so the shot does not roll with the car) when followInTargetSpace,
    /// else in world axes. Metres.
    Vector3 followOffset{0, 3.5f, -7.5f};
    bool followInTargetSpace = true;
    /// Added to the look-at target's position (metres, world axes): aim a little above a car.
    Vector3 lookAtOffset{0, 1, 0};
    /// Seconds for the remaining position / aim error to shrink to about a third (e^-1); 0 = rigid.
    float positionDamping = 0.25f;
    float rotationDamping = 0.1f;
    float fieldOfView = 60.0f;  ///< vertical, degrees, handed to the Camera while live

    /// Moves the object toward its targets for `deltaTime` seconds of damping. A camera that was
    /// not updated since it became effective jumps straight to its targets.
    void UpdatePose(float deltaTime);
    /// Goes to the targets at once, without damping.
    void SnapToTargets();

    /// Order of the last priority change or enabling, across all virtual cameras; larger is newer.
    uint64_t Recency() const;

protected:
    void OnEnabled() override;

private:
    mutable int seenPriority_ = 10;
    mutable uint64_t recency_ = 0;
    bool placed_ = false;
};

/// Lives on the main camera's object. Each Update picks the live virtual camera, the effective one
/// with the highest priority (the most recent on a tie), and writes its pose and field of view to
/// this object and its Camera; a change of live camera blends from the current pose over
/// `blendSeconds` (the first live camera is cut to at once).
class CameraBrain : public Component {
public:
    float blendSeconds = 0.5f;

    /// Chooses and blends; call after the virtual cameras have moved (UpdatePresentation does).
    void Update(float deltaTime);

    /// The live camera after the last Update; nullptr when no virtual camera is effective.
    VirtualCamera* LiveCamera() const { return live_.Get(); }
    /// The camera blended away from while IsBlending; nullptr otherwise.
    VirtualCamera* PreviousCamera() const { return IsBlending() ? previous_.Get() : nullptr; }
    bool IsBlending() const { return blendElapsed_ < blendDuration_; }
    /// Fraction of the current blend's time that has passed (0…1); 1 when not blending.
    float BlendProgress() const;

private:
    Handle<VirtualCamera> live_;
    Handle<VirtualCamera> previous_;
    Vector3 previousStart_;  // where previous_ stood when the blend began
    Vector3 fromPosition_;
    Quaternion fromRotation_;
    float fromFieldOfView_ = 60.0f;
    float blendElapsed_ = 0, blendDuration_ = 0;
    bool hasOutput_ = false;  // false until a live camera has placed this object once
};

/// The virtual camera a brain would make live in `scene` now (highest priority, most recent on a
/// tie); nullptr when none is effective.
VirtualCamera* ChooseLiveCamera(const Scene& scene);

}  // namespace platform
