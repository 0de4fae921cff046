#include "platform/camera.h"

#include <atomic>
#include <cmath>

#include "platform/particles.h"
#include "platform/render.h"

namespace platform {

namespace {

// Orders priority changes and enablings across virtual cameras; only comparisons matter.
std::atomic<uint64_t> recencyCounter{0};

/// The rotation of `target` about world up only: where it heads on the ground.
Quaternion Heading(const Transform& target) {
    Vector3 f = target.Forward();
    f.y = 0;
    if (f.SqrMagnitude() < 1e-8f)
        return Quaternion::Identity();
    return Quaternion::LookRotation(f.Normalized(), Vector3::Up());
}

float DampFactor(float damping, float deltaTime) {
    if (damping <= 0)
        return 1.0f;
    return 1.0f - std::exp(-std::max(0.0f, deltaTime) / damping);
}

float SmoothStep(float t) {
    t = mathf::Clamp01(t);
    return t * t * (3 - 2 * t);
}

}  // namespace

// --- Camera --------------------------------------------------------------------------------------

Camera* Camera::Main(const Scene& scene) {
    Camera* best = nullptr;
    for (Camera* c : scene.FindObjectsOfType<Camera>())
        if (!c->targetTexture && (!best || c->depth < best->depth))
            best = c;
    return best;
}

Vector3 Camera::WorldToViewportPoint(Vector3 world, float aspect) const {
    const Transform& t = GetTransform();
    Vector3 local = t.Rotation().Inverse() * (world - t.Position());
    float z = local.z;
    float tanHalf = std::tan(fieldOfView * 0.5f * Deg2Rad);
    if (std::fabs(z) < 1e-6f)
        z = z < 0 ? -1e-6f : 1e-6f;
    float ndcY = local.y / (z * tanHalf);
    float ndcX = local.x / (z * tanHalf * (aspect > 0 ? aspect : 1.0f));
    return {(ndcX + 1) * 0.5f, (ndcY + 1) * 0.5f, local.z};
}

// --- VirtualCamera -------------------------------------------------------------------------------

void VirtualCamera::SetPriority(int value) {
    priority = value;
    Recency();  // a change is stamped now, so ties go to the camera changed last
}

uint64_t VirtualCamera::Recency() const {
    // Setting the same value again is no change and does not reorder equal priorities.
    if (priority != seenPriority_) {
        seenPriority_ = priority;
        recency_ = ++recencyCounter;
    }
    return recency_;
}

void VirtualCamera::SetFollow(Transform* target) {
    follow = target ? &target->Object() : nullptr;
}
Transform* VirtualCamera::Follow() const {
    SceneObject* o = follow.Get();
    return o ? &o->GetTransform() : nullptr;
}
void VirtualCamera::SetLookAt(Transform* target) {
    lookAt = target ? &target->Object() : nullptr;
}
Transform* VirtualCamera::LookAt() const {
    SceneObject* o = lookAt.Get();
    return o ? &o->GetTransform() : nullptr;
}

void VirtualCamera::OnEnabled() {
    seenPriority_ = priority;
    recency_ = ++recencyCounter;
    placed_ = false;  // back in the running: go straight to the targets on the next update
}

void VirtualCamera::UpdatePose(float deltaTime) {
    Transform& self = GetTransform();
    const float pos = placed_ ? DampFactor(positionDamping, deltaTime) : 1.0f;
    const float rot = placed_ ? DampFactor(rotationDamping, deltaTime) : 1.0f;
    if (Transform* follow = Follow()) {
        Vector3 offset = followInTargetSpace ? Heading(*follow) * followOffset : followOffset;
        Vector3 desired = follow->Position() + offset;
        self.SetPosition(Vector3::LerpUnclamped(self.Position(), desired, pos));
    }
    if (Transform* look = LookAt()) {
        Vector3 direction = look->Position() + lookAtOffset - self.Position();
        if (direction.SqrMagnitude() > 1e-8f) {
            Quaternion desired = Quaternion::LookRotation(direction, Vector3::Up());
            self.SetRotation(Quaternion::Slerp(self.Rotation(), desired, rot));
        }
    }
    placed_ = true;
}

void VirtualCamera::SnapToTargets() {
    placed_ = false;
    UpdatePose(0);
}

VirtualCamera* ChooseLiveCamera(const Scene& scene) {
    VirtualCamera* best = nullptr;
    scene.ForEachObjectOfType<VirtualCamera>([&](VirtualCamera& camera) {
        VirtualCamera* v = &camera;
        v->Recency();  // stamps direct writes of the priority field before any comparison
        if (!best || v->Priority() > best->Priority() ||
            (v->Priority() == best->Priority() && v->Recency() > best->Recency()))
            best = v;
    });
    return best;
}

// --- CameraBrain ---------------------------------------------------------------------------------

float CameraBrain::BlendProgress() const {
    return IsBlending() ? blendElapsed_ / blendDuration_ : 1.0f;
}

void CameraBrain::Update(float deltaTime) {
    Transform& self = GetTransform();
    Camera* camera = GetComponent<Camera>();
    VirtualCamera* best = ChooseLiveCamera(GetScene());
    VirtualCamera* current = live_.Get();

    if (best != current) {
        if (best && hasOutput_ && blendSeconds > 0) {
            // Blend from where the camera is now, so an interrupted blend carries on smoothly.
            fromPosition_ = self.Position();
            fromRotation_ = self.Rotation();
            fromFieldOfView_ = camera ? camera->fieldOfView : best->fieldOfView;
            previous_ = current;
            previousStart_ = current ? current->GetTransform().Position() : Vector3{};
            blendElapsed_ = 0;
            blendDuration_ = blendSeconds;
        } else {
            blendElapsed_ = blendDuration_ = 0;  // a cut
            previous_ = nullptr;
        }
        live_ = best;
    } else if (IsBlending()) {
        blendElapsed_ = std::min(blendDuration_, blendElapsed_ + std::max(0.0f, deltaTime));
    }
    if (!best)
        return;

    const Transform& shot = best->GetTransform();
    Vector3 position = shot.Position();
    Quaternion rotation = shot.Rotation();
    float fov = best->fieldOfView;
    if (IsBlending()) {
        // The start pose travels with the camera blended away from, so chasing a moving car does
        // not leave the start of the blend behind.
        Vector3 from = fromPosition_;
        if (VirtualCamera* prev = previous_.Get())
            from += prev->GetTransform().Position() - previousStart_;
        float s = SmoothStep(BlendProgress());
        position = Vector3::LerpUnclamped(from, position, s);
        rotation = Quaternion::Slerp(fromRotation_, rotation, s);
        fov = mathf::Lerp(fromFieldOfView_, fov, s);
    }
    self.SetPositionAndRotation(position, rotation);
    if (camera)
        camera->fieldOfView = fov;
    hasOutput_ = true;
}

// --- the per-frame pass --------------------------------------------------------------------------

void UpdatePresentation(Scene& scene, float deltaTime) {
    scene.ForEachObjectOfType<ParticleSystem>([&](ParticleSystem& p) { p.Simulate(deltaTime); });
    scene.ForEachObjectOfType<VirtualCamera>([&](VirtualCamera& v) { v.UpdatePose(deltaTime); });
    scene.ForEachObjectOfType<CameraBrain>([&](CameraBrain& b) { b.Update(deltaTime); });
}

}  // namespace platform
