// Helpers shared by the files of the physics world (world, membership, placement, sync, step, events).
// Private to platform/src/physics.
#pragma once

#include <algorithm>
#include <cmath>
#include <cstdint>

#include "physics/internal.h"

namespace platform::world_detail {

using namespace physics_detail;

// Solid contacts count from this separation on (metres): resting bodies hover around zero and must not
// flicker between touching and not. Triggers need a real overlap.
inline constexpr btScalar ContactSlop = 0.01f;

inline Owner* OwnerOf(const btCollisionObject* o) {
    return o ? static_cast<Owner*>(o->getUserPointer()) : nullptr;
}

inline uint64_t PairKey(uint32_t a, uint32_t b) {
    return (static_cast<uint64_t>(a) << 32) | b;
}

/// True when the collider's chain of parents differs from the one its body was last looked up for,
/// and remembers the new chain. The nearest body changes only with that chain or when bodies join or
/// leave (which Flush handles), so a collider that merely moved keeps its body without a new look-up.
inline bool LineageChanged(ColliderEntry& e) {
    uint64_t lineage = LineageStamp(e.collider->GetTransform());
    if (lineage == e.lineage)
        return false;
    e.lineage = lineage;
    return true;
}

inline float MaxAbs(Vector3 v) {
    return std::max({std::fabs(v.x), std::fabs(v.y), std::fabs(v.z)});
}
// Metres: no shape reaches farther than this from its own centre (100 km), so sizes multiplied up
// through scales never reach the library as values it cannot place.
constexpr float MaxShapeExtent = 100000;
inline Vector3 Abs(Vector3 v) {
    return {std::fabs(v.x), std::fabs(v.y), std::fabs(v.z)};
}

inline ShapeKind KindOf(const Collider& c, bool& known) {
    known = true;
    if (dynamic_cast<const BoxCollider*>(&c))
        return ShapeKind::Box;
    if (dynamic_cast<const SphereCollider*>(&c))
        return ShapeKind::Sphere;
    if (dynamic_cast<const CapsuleCollider*>(&c))
        return ShapeKind::Capsule;
    if (dynamic_cast<const MeshCollider*>(&c))
        return ShapeKind::Mesh;
    known = false;
    return ShapeKind::Box;
}

/// The fields of a collider that its shape is built from (the scale is filled in by the caller).
inline ShapeKey FieldKey(const ColliderEntry& e) {
    const Collider& c = *e.collider;
    ShapeKey k;
    k.kind = e.kind;
    k.center = c.center;
    switch (e.kind) {
        case ShapeKind::Box:
            k.dims = static_cast<const BoxCollider&>(c).size;
            break;
        case ShapeKind::Sphere:
            k.dims = {static_cast<const SphereCollider&>(c).radius, 0, 0};
            break;
        case ShapeKind::Capsule: {
            auto& cap = static_cast<const CapsuleCollider&>(c);
            k.dims = {cap.radius, cap.height, static_cast<float>(cap.direction)};
            break;
        }
        case ShapeKind::Mesh: {
            auto& m = static_cast<const MeshCollider&>(c);
            k.dims = {static_cast<float>(m.vertices.size()), static_cast<float>(m.triangles.size()),
                      static_cast<float>(m.MeshVersion())};
            break;
        }
    }
    return k;
}

inline btTransform ToBt(const Vector3& p, const Quaternion& q) {
    return btTransform(physics_detail::ToBt(q), physics_detail::ToBt(p));
}

/// Where a collider's own library object sits: the object's pose moved by the scaled `center`.
inline btTransform ColliderTransform(const Pose& pose, Vector3 center) {
    return ToBt(pose.position + pose.rotation * Vector3::Scale(pose.scale, center), pose.rotation);
}

inline void SetKinematicFlags(btCollisionObject& o) {
    o.setCollisionFlags((o.getCollisionFlags() & ~btCollisionObject::CF_STATIC_OBJECT) |
                        btCollisionObject::CF_KINEMATIC_OBJECT);
    o.forceActivationState(DISABLE_DEACTIVATION);
}

}  // namespace platform::world_detail
