// Colliders, rigid bodies and the static Physics conveniences.
#include <cmath>
#include <limits>

#include "physics/internal.h"
#include "platform/log.h"

namespace platform {

using namespace physics_detail;
using Access = PhysicsWorldAccess;

namespace {

// A box of zero size around one point, used as the starting value for Grow.
Bounds Around(Vector3 p) {
    return {p, p};
}

void Grow(Bounds& b, Vector3 p) {
    b.min = {std::min(b.min.x, p.x), std::min(b.min.y, p.y), std::min(b.min.z, p.z)};
    b.max = {std::max(b.max.x, p.x), std::max(b.max.y, p.y), std::max(b.max.z, p.z)};
}

/// World extents of a box with half sizes `half` turned by `q`.
Vector3 RotatedExtents(Quaternion q, Vector3 half) {
    // Each world extent adds up how far the three turned half axes reach along it. Half sizes (2,
    // 1, 3) turned 90 degrees about up give (3, 1, 2).
    Vector3 ax = q * Vector3::Right(), ay = q * Vector3::Up(), az = q * Vector3::Forward();
    return {std::fabs(ax.x) * half.x + std::fabs(ay.x) * half.y + std::fabs(az.x) * half.z,
            std::fabs(ax.y) * half.x + std::fabs(ay.y) * half.y + std::fabs(az.y) * half.z,
            std::fabs(ax.z) * half.x + std::fabs(ay.z) * half.y + std::fabs(az.z) * half.z};
}

// A mirrored axis has a negative scale, which would otherwise turn the extents negative and swap
// min and max.
Vector3 AbsScale(Vector3 s) {
    return {std::fabs(s.x), std::fabs(s.y), std::fabs(s.z)};
}

}  // namespace

// ------------------------------------------------------------------------------------------------
// Collider

void Collider::OnEnabled() {
    // In a scene without physics the collider simply joins nothing.
    if (PhysicsWorld* w = GetScene().Physics())
        Access::Of(*w).Join(*this);
}

void Collider::OnDisabled() {
    if (world_)
        Access::Of(*world_).Leave(*this);
}

void Collider::OnDestroyRequested() {
    // A resting collider whose object is going leaves now, so that what replaces it in this frame (the
    // next level's road) is built after its collision data is freed, not beside it.
    if (world_ && !AttachedRigidbody())
        Access::Of(*world_).Leave(*this);
}

void Collider::OnRemoved() {
    if (world_)
        Access::Of(*world_).Leave(*this);
    // Forget comes after Leave and is also called for a collider that is in no world at this
    // point.
    if (PhysicsWorld* w = GetScene().Physics())
        Access::Of(*w).Forget(*this);
}

Rigidbody* Collider::AttachedRigidbody() const {
    return NearestBody(Object());
}

bool Collider::InWorld() const {
    return entry_ && entry_->placed;
}

Vector3 Collider::WorldCenter() const {
    Pose p = WorldPose(GetTransform());
    // The centre is in local units: with scale 2, a centre at x = 1 lies 2 units from the object
    // before rotation.
    return p.position + p.rotation * Vector3::Scale(p.scale, center);
}

Bounds Collider::WorldBounds() const {
    Pose p = WorldPose(GetTransform());
    return ShapeBounds(p.position + p.rotation * Vector3::Scale(p.scale, center), p.rotation, p.scale);
}

Bounds BoxCollider::ShapeBounds(Vector3 position, Quaternion rotation, Vector3 scale) const {
    // The product is halved because size is a full width: size 2 at scale 3 reaches 3 each way.
    Vector3 e = RotatedExtents(rotation, AbsScale(Vector3::Scale(size, scale)) * 0.5f);
    return {position - e, position + e};
}

Bounds SphereCollider::ShapeBounds(Vector3 position, Quaternion, Vector3 scale) const {
    Vector3 s = AbsScale(scale);
    // A sphere cannot stretch, so the largest axis sets its radius: 0.5 at scale (1, 2, 3) gives
    // 1.5.
    float r = std::fabs(radius) * std::max({s.x, s.y, s.z});
    return {position - Vector3{r, r, r}, position + Vector3{r, r, r}};
}

Bounds CapsuleCollider::ShapeBounds(Vector3 position, Quaternion rotation, Vector3 scale) const {
    Vector3 s = AbsScale(scale);
    // 0, 1 and 2 select x, y and z; any other value falls back to y.
    int dir = direction >= 0 && direction <= 2 ? direction : 1;
    float axisScale = dir == 0 ? s.x : dir == 1 ? s.y : s.z;
    // The radius follows the larger of the two scales across the axis, while the height follows
    // the scale along it.
    float across = dir == 0 ? std::max(s.y, s.z) : dir == 1 ? std::max(s.x, s.z) : std::max(s.x, s.y);
    float r = std::fabs(radius) * across;
    // The height includes both round caps. Height 2 with radius 0.5 at unit scale puts the cap
    // centres 0.5 from the middle, and adding the radius reaches 1. A height below the diameter
    // gives 0, which leaves a sphere.
    float half = std::max(0.0f, std::fabs(height) * axisScale * 0.5f - r);
    Vector3 axis = dir == 0 ? Vector3::Right() : dir == 1 ? Vector3::Up() : Vector3::Forward();
    Vector3 a = position + rotation * (axis * half), b = position - rotation * (axis * half);
    Bounds out = Around(a);
    Grow(out, b);
    out.min -= Vector3{r, r, r};
    out.max += Vector3{r, r, r};
    return out;
}

Bounds MeshCollider::ShapeBounds(Vector3 position, Quaternion rotation, Vector3 scale) const {
    // With no vertices there is no first point to start from, so the result is a zero-size box at
    // the position.
    if (vertices.empty())
        return Around(position);
    Bounds out = Around(position + rotation * Vector3::Scale(scale, vertices[0]));
    for (Vector3 v : vertices) Grow(out, position + rotation * Vector3::Scale(scale, v));
    return out;
}

void MeshCollider::SetMesh(std::vector<Vector3> newVertices, std::vector<int> newTriangles) {
    vertices = std::move(newVertices);
    triangles = std::move(newTriangles);
    // Rises with each replacement, so whoever kept the earlier number can tell that the mesh has
    // changed.
    ++meshVersion_;
}

// ------------------------------------------------------------------------------------------------
// Rigidbody

void Rigidbody::OnEnabled() {
    if (PhysicsWorld* w = GetScene().Physics())
        Access::Of(*w).Join(*this);
}

void Rigidbody::OnDisabled() {
    if (world_)
        Access::Of(*world_).Leave(*this);
}

void Rigidbody::OnRemoved() {
    if (world_)
        Access::Of(*world_).Leave(*this);
}

namespace {
// Null when there is no entry or its body is outside the world, which tells the callers below to
// use their stored values or do nothing.
btRigidBody* LiveBody(const BodyEntry* e) {
    return e && e->inWorld ? e->body.get() : nullptr;
}
bool Finite(Vector3 v) {
    return std::isfinite(v.x) && std::isfinite(v.y) && std::isfinite(v.z);
}
}  // namespace

// While the body is in the world the simulation holds the current value; otherwise the stored one
// is returned.
Vector3 Rigidbody::Velocity() const {
    if (btRigidBody* b = LiveBody(entry_))
        return FromBt(b->getLinearVelocity());
    return velocity_;
}

void Rigidbody::SetVelocity(Vector3 velocity) {
    // A NaN or infinity would spread through the simulation, so it is refused before anything is
    // stored.
    if (!Finite(velocity)) {
        log::Error("[Rigidbody::SetVelocity] '{0}': velocity is not a finite number; ignored",
                   Object().Name());
        return;
    }
    // Stored even without a live body, so Velocity() returns it while the body is outside the
    // world.
    velocity_ = velocity;
    if (btRigidBody* b = LiveBody(entry_); b && !isKinematic) {
        b->setLinearVelocity(physics_detail::ToBt(velocity));
        // Bullet does not wake a sleeping body when its velocity is set, so without this the
        // change would have no visible effect.
        b->activate(true);
    }
}

Vector3 Rigidbody::AngularVelocity() const {
    if (btRigidBody* b = LiveBody(entry_))
        return FromBt(b->getAngularVelocity());
    return angularVelocity_;
}

void Rigidbody::SetAngularVelocity(Vector3 velocity) {
    if (!Finite(velocity)) {
        log::Error("[Rigidbody::SetAngularVelocity] '{0}': velocity is not a finite number; ignored",
                   Object().Name());
        return;
    }
    angularVelocity_ = velocity;
    if (btRigidBody* b = LiveBody(entry_); b && !isKinematic) {
        b->setAngularVelocity(physics_detail::ToBt(velocity));
        b->activate(true);
    }
}

void Rigidbody::AddForce(Vector3 force) {
    if (!Finite(force)) {
        log::Error("[Rigidbody::AddForce] '{0}': force is not a finite number; ignored", Object().Name());
        return;
    }
    // A force acts over a simulation step, so without a live body it is dropped rather than
    // stored.
    if (btRigidBody* b = LiveBody(entry_); b && !isKinematic) {
        b->applyCentralForce(physics_detail::ToBt(force));
        b->activate(true);
    }
}

void Rigidbody::AddImpulse(Vector3 impulse) {
    if (!Finite(impulse)) {
        log::Error("[Rigidbody::AddImpulse] '{0}': impulse is not a finite number; ignored", Object().Name());
        return;
    }
    if (btRigidBody* b = LiveBody(entry_); b && !isKinematic) {
        b->applyCentralImpulse(physics_detail::ToBt(impulse));
        b->activate(true);
    } else if (!entry_ && !isKinematic && mass > 0) {
        // With no entry yet, the impulse becomes a change of stored velocity: 10 on a mass of 2
        // adds 5. The mass test in the condition avoids a division by zero.
        velocity_ += impulse / mass;
    }
}

void Rigidbody::WakeUp() {
    if (btRigidBody* b = LiveBody(entry_))
        b->activate(true);
}

bool Rigidbody::IsSleeping() const {
    btRigidBody* b = LiveBody(entry_);
    // A body outside the world counts as not sleeping.
    return b && b->getActivationState() == ISLAND_SLEEPING;
}

bool Rigidbody::InWorld() const {
    return LiveBody(entry_) != nullptr;
}

SceneObject& Contact::OtherObject() const {
    // The body's object is preferred because the collider may sit on a child of it. Without a
    // body, otherCollider must be set.
    if (otherBody)
        return otherBody->Object();
    return otherCollider->Object();
}

// ------------------------------------------------------------------------------------------------
// Physics

namespace {
// Logs the name of the calling function when the scene has no physics world, so the wrappers below
// only have to test for null.
PhysicsWorld* SceneWorld(const Scene& scene, const char* what) {
    PhysicsWorld* w = scene.Physics();
    if (!w)
        log::Error("[Physics::{0}] the scene has no physics world", what);
    return w;
}
}  // namespace

void Physics::IgnoreLayerCollision(const Scene& scene, int a, int b, bool ignore) {
    if (PhysicsWorld* w = SceneWorld(scene, "IgnoreLayerCollision"))
        w->IgnoreLayerCollision(a, b, ignore);
}

bool Physics::GetIgnoreLayerCollision(const Scene& scene, int a, int b) {
    PhysicsWorld* w = SceneWorld(scene, "GetIgnoreLayerCollision");
    // Without a world the answer is false, meaning the layers are not ignored.
    return w && w->GetIgnoreLayerCollision(a, b);
}

bool Physics::Raycast(const Scene& scene, Vector3 origin, Vector3 direction, float maxDistance,
                      RaycastHit& hit, uint32_t layerMask, QueryTriggers triggers) {
    PhysicsWorld* w = SceneWorld(scene, "Raycast");
    // Without a world the ray reports a miss and hit is left untouched.
    return w && w->Raycast(origin, direction, maxDistance, hit, layerMask, triggers);
}

int Physics::NameToLayer(const Scene& scene, std::string_view name) {
    PhysicsWorld* w = SceneWorld(scene, "NameToLayer");
    // -1 stands for no layer when there is no world to ask.
    return w ? w->Layers().LayerOf(name) : -1;
}

}  // namespace platform
