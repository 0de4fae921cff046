// What the physics world keeps per collider, body and vehicle, and the library objects behind them.
// Private to platform/src/physics.
#pragma once

#include <BulletDynamics/Vehicle/btRaycastVehicle.h>
#include <btBulletDynamicsCommon.h>

#include <cstdint>
#include <memory>
#include <span>
#include <vector>

#include "platform/physics.h"
#include "platform/vehicle.h"

namespace platform {

namespace physics_detail {

inline btVector3 ToBt(Vector3 v) {
    return {v.x, v.y, v.z};
}
inline Vector3 FromBt(const btVector3& v) {
    return {static_cast<float>(v.x()), static_cast<float>(v.y()), static_cast<float>(v.z())};
}
inline btQuaternion ToBt(Quaternion q) {
    return {q.x, q.y, q.z, q.w};
}
inline Quaternion FromBt(const btQuaternion& q) {
    return {static_cast<float>(q.x()), static_cast<float>(q.y()), static_cast<float>(q.z()),
            static_cast<float>(q.w())};
}

struct Pose {
    Vector3 position;
    Quaternion rotation;
    Vector3 scale{1, 1, 1};
};

/// World pose of a transform (the transform keeps it cached).
Pose WorldPose(const Transform& t);
/// Changes whenever the local pose or parent of `t` or of any ancestor below `stop` changes (a hash
/// of versions and identities along the chain). `stop` itself is not included. (Up to the root,
/// Transform::WorldVersion tells the same for less.)
uint64_t ChainStamp(const Transform& t, const Transform* stop);
/// Changes whenever the chain of parents above `t` changes (a hash of their identities); moves do not
/// change it.
uint64_t LineageStamp(const Transform& t);
/// The nearest effective Rigidbody on `object` or its ancestors.
Rigidbody* NearestBody(const SceneObject& object);

enum class ShapeKind { Box, Sphere, Capsule, Mesh };
enum class Motion { Static, Kinematic, Dynamic };

/// What a collider's library shape is built from; a change rebuilds the shape.
struct ShapeKey {
    ShapeKind kind = ShapeKind::Box;
    Vector3 center;
    Vector3 dims;  // box size / (radius, height, direction) / (vertex count, index count, version)
    Vector3 scale{1, 1, 1};
    bool operator==(const ShapeKey&) const = default;
};

struct BodyEntry;

/// The user pointer of every library collision object we create.
struct Owner {
    int layer = 0;
    bool trigger = false;
    Motion motion = Motion::Static;
    BodyEntry* body = nullptr;               // the body this object is, or follows (triggers of a body)
    struct ColliderEntry* single = nullptr;  // set when the object is one collider of its own
};

struct ColliderEntry {
    Collider* collider = nullptr;
    uint32_t id = 0;  // join order; pairs are keyed and delivered by it
    ShapeKind kind = ShapeKind::Box;
    bool placed = false;  // has a library presence (own object or compound child)
    bool gone = false;    // left the world; kept alive only until the current delivery ends

    BodyEntry* body = nullptr;  // solid child of this body's compound, or a trigger following it
    int childIndex = -1;        // index in the body's compound for solid children

    // Own library object for static/kinematic colliders and triggers (solid static colliders are
    // mass-less rigid bodies so that they can turn kinematic and push).
    std::unique_ptr<btCollisionObject> object;
    std::unique_ptr<btMotionState> motion;
    std::unique_ptr<btCollisionShape> shape;
    std::unique_ptr<btTriangleIndexVertexArray> meshArray;
    std::vector<btScalar> meshVertices;
    std::vector<int> meshIndices;
    Owner owner;

    ShapeKey key;
    uint64_t stamp = 0;         // WorldVersion of an own object, ChainStamp up to the body of a solid child
    uint64_t lineage = 0;       // LineageStamp when its body was last looked up
    bool stepped = false;       // took part in a step: a move from now on is motion, not placement
    bool moving = false;        // a static collider that a transform moved: kinematic from then on
    bool invalidShape = false;  // the last build failed (logged); retried when the fields change
    bool warnedMeshOnBody = false;
    size_t listIndex = 0;  // position in Impl::colliders
};

struct VehicleEntry;

struct BodyEntry {
    Rigidbody* rb = nullptr;
    std::unique_ptr<btRigidBody> body;
    std::unique_ptr<btCompoundShape> compound;
    std::unique_ptr<btEmptyShape> emptyShape;
    std::unique_ptr<btDefaultMotionState> motion;  // kinematic bodies read their pose from it
    Owner owner;
    std::vector<ColliderEntry*> solids;    // compound children, in child order
    std::vector<ColliderEntry*> triggers;  // triggers following the body
    VehicleEntry* vehicle = nullptr;

    bool inWorld = false;
    bool dirty = true;  // compound or mass properties need rebuilding
    bool gone = false;
    uint64_t stamp = 0;  // WorldVersion of the body's transform as last applied
    Vector3 comLocal;    // scaled centre-of-mass offset in the object's frame
    Vector3 scale{1, 1, 1};
    // the fields as last applied
    float mass = 0, drag = -1, angularDrag = -1;
    bool useGravity = true, kinematic = false;
    Vector3 centerOfMass;
    size_t listIndex = 0;
};

/// Wheel rays: skip the car itself, everything without contact response (triggers) and layers the
/// car's layer does not collide with.
///
/// A car's wheels all cast within a few metres of each other in one pass, so the broadphase is asked
/// once per pass for the objects near the car that a wheel may hit (in the broadphase's own order,
/// the order a world ray test meets them in), and each wheel ray tests only those whose box it
/// crosses. The hits are the ones a world ray test would find.
struct VehicleRaycaster : btVehicleRaycaster {
    btDbvtBroadphase* broadphase = nullptr;
    const BodyEntry* self = nullptr;
    const CollisionMatrix* layers = nullptr;
    const uint64_t* pass = nullptr;  // the world's count of wheel passes
    float reach = 0;                 // from one wheel's ray start, farther than any of the car's rays reach

    void* castRay(const btVector3& from, const btVector3& to, btVehicleRaycasterResult& result) override;

private:
    bool Wanted(const btCollisionObject* object) const;
    void GatherNear(const btVector3& from);

    uint64_t gatheredPass = UINT64_MAX;
    btVector3 gatheredMin, gatheredMax;
    std::vector<const btCollisionObject*> near;  // kept between passes: no allocation once warm
    btAlignedObjectArray<const btDbvtNode*> stack;
};

/// The geometry fields a vehicle was built from; a change rebuilds it.
struct VehicleGeometry {
    std::vector<Vector3> wheelPositions;
    int steeredWheels = 0;
    float wheelRadius = 0, restLength = 0, travel = 0;
    Vector3 com;
    bool operator==(const VehicleGeometry&) const = default;
};

struct VehicleEntry {
    VehicleController* controller = nullptr;
    BodyEntry* body = nullptr;
    std::unique_ptr<VehicleRaycaster> raycaster;
    std::unique_ptr<btRaycastVehicle> vehicle;
    VehicleGeometry geometry;
    bool warnedNoBody = false;
};

}  // namespace physics_detail

/// The world's state. One per PhysicsWorld; everything is main-thread only.
struct PhysicsWorld::Impl {
    explicit Impl(PhysicsWorld& owner, PhysicsSettings s);
    ~Impl();

    // --- membership: components call these from their enable/disable/remove hooks --------------
    void Join(Collider& c);
    void Leave(Collider& c);
    /// The collider is about to be freed: exits still waiting for it are delivered now.
    void Forget(Collider& c);
    void Join(Rigidbody& rb);
    void Leave(Rigidbody& rb);
    void Join(VehicleController& v);
    void Leave(VehicleController& v);
    /// Every component leaves (world destruction or detach); no events are delivered.
    void DropAll();

    // --- the step ------------------------------------------------------------------------------
    void Step(float dt);
    /// Gives a library presence to everything that joined or moved between bodies since the last call.
    void Flush();
    bool Raycast(Vector3 origin, Vector3 direction, float maxDistance, RaycastHit& hit, uint32_t mask,
                 QueryTriggers triggers);
    void SetCollides(int a, int b, bool collide);

    // --- internals -----------------------------------------------------------------------------
    struct PairState {
        uint64_t key;
        physics_detail::ColliderEntry* a;  // lower id
        physics_detail::ColliderEntry* b;
        bool zone;
        bool entered;  // its enter/begin was delivered, so an exit is owed when it ends
        bool dead;     // one side left the world; skipped from now on
        uint32_t pointBegin, pointCount;
    };
    struct RawPoint {
        uint64_t key;
        uint32_t sequence;
        physics_detail::ColliderEntry* a;
        physics_detail::ColliderEntry* b;
        bool zone;
        ContactPoint point;  // normal oriented toward a
    };
    struct ExitEvent {
        physics_detail::ColliderEntry* a;
        physics_detail::ColliderEntry* b;
    };
    /// An exit owed for a pair that ended because a collider left the world between steps.
    struct PendingExit {
        Handle<Collider> a, b;
        Handle<SceneObject> bodyA, bodyB;
    };
    enum class ZoneHook { Enter, Stay, Exit };

    void Place(physics_detail::ColliderEntry& e);
    void Unplace(physics_detail::ColliderEntry& e);
    bool BuildShape(physics_detail::ColliderEntry& e, Vector3 scale);
    void RebuildBody(physics_detail::BodyEntry& b);
    void ApplyBodyParams(physics_detail::BodyEntry& b);
    void SyncBodies();
    void SyncColliders();
    void RefreshLayerPairs();
    void Refresh(btCollisionObject* object);
    void WriteBack();
    void Gather();
    void Deliver();
    void DeliverZone(ZoneHook hook, SceneObject* colliderObject, SceneObject* bodyObject, Collider& other);
    void DeliverContact(bool begin, physics_detail::ColliderEntry& self, physics_detail::ColliderEntry& other,
                        std::span<const ContactPoint> points);
    void DeliverPendingExit(const PendingExit& exit);
    void QueueExits(physics_detail::ColliderEntry& e);
    void Bury(std::unique_ptr<physics_detail::ColliderEntry> e);
    void FreeGraves();
    physics_detail::BodyEntry* DesiredBody(const physics_detail::ColliderEntry& e) const;
    btTransform BodyFrame(const physics_detail::BodyEntry& b, const physics_detail::Pose& pose) const;
    static physics_detail::ColliderEntry* Resolve(const btCollisionObject* object, int index);
    static Vector3 VelocityOf(const physics_detail::ColliderEntry& e);

    PhysicsWorld& self;
    PhysicsSettings settings;

    struct LayerFilter : btOverlapFilterCallback {
        const CollisionMatrix* layers = nullptr;
        bool needBroadphaseCollision(btBroadphaseProxy* p0, btBroadphaseProxy* p1) const override;
    };

    /// Pools sized for a race (a few cars, obstacles and stop areas touch at once); pairs beyond them
    /// are allocated one by one. The library's default pools are thousands of entries each, written in
    /// full when the world is made: megabytes of memory and a few milliseconds of every start.
    static btDefaultCollisionConstructionInfo CollisionPools() {
        btDefaultCollisionConstructionInfo info;
        info.m_defaultMaxPersistentManifoldPoolSize = 256;
        info.m_defaultMaxCollisionAlgorithmPoolSize = 256;
        return info;
    }

    // Library objects, in creation order (destroyed in reverse).
    btDefaultCollisionConfiguration configuration{CollisionPools()};
    btCollisionDispatcher dispatcher{&configuration};
    btDbvtBroadphase broadphase;
    btSequentialImpulseConstraintSolver solver;
    btDiscreteDynamicsWorld world{&dispatcher, &broadphase, &solver, &configuration};
    LayerFilter filter;

    std::vector<std::unique_ptr<physics_detail::ColliderEntry>> colliders;
    std::vector<std::unique_ptr<physics_detail::BodyEntry>> bodies;
    std::vector<std::unique_ptr<physics_detail::VehicleEntry>> vehicles;
    // Entries that left during event delivery stay alive until it ends (events still point at them).
    std::vector<std::unique_ptr<physics_detail::ColliderEntry>> colliderGraves;
    std::vector<std::unique_ptr<physics_detail::BodyEntry>> bodyGraves;

    uint32_t nextId = 1;
    uint64_t wheelPasses = 0;     // counts the passes in which every car casts its wheel rays
    bool structureDirty = false;  // bodies joined or left: colliders may belong elsewhere now
    bool anyUnplaced = false;
    bool anyVehiclePending = false;
    uint32_t layerRefreshMask = 0;  // layers whose rule changed since the last step
    bool stepping = false;
    int delivering = 0;

    // Event buffers, reused every step so that a steady state allocates nothing.
    std::vector<RawPoint> raw;
    std::vector<ContactPoint> points;
    std::vector<PairState> previous, current;
    std::vector<ExitEvent> exits;
    std::vector<uint32_t> enters, stays;
    std::vector<PendingExit> pendingExits;
    std::vector<Behaviour*> receivers;
    std::vector<ContactPoint> flipped;

    PhysicsStats stats;
};

// vehicle.cpp
namespace physics_detail {
/// Builds the library vehicle once the controller's body is in the world; false while it cannot.
bool BuildVehicle(PhysicsWorld::Impl& impl, VehicleEntry& v);
void DestroyVehicle(PhysicsWorld::Impl& impl, VehicleEntry& v);
/// Turns the controller's stored input into engine force, brakes and steering for the coming step.
void ApplyVehicleInput(PhysicsWorld::Impl& impl, VehicleEntry& v, float dt);
}  // namespace physics_detail

/// Back door between the components and the world (both sides keep their bookkeeping private).
class PhysicsWorldAccess {
public:
    static PhysicsWorld::Impl& Of(PhysicsWorld& w) { return *w.impl_; }
    static Scene*& SceneOf(PhysicsWorld& w) { return w.scene_; }
    static PhysicsWorld*& World(Collider& c) { return c.world_; }
    static physics_detail::ColliderEntry*& Entry(Collider& c) { return c.entry_; }
    static physics_detail::ColliderEntry* Entry(const Collider& c) { return c.entry_; }
    static Bounds ShapeBounds(const Collider& c, Vector3 p, Quaternion q, Vector3 s) {
        return c.ShapeBounds(p, q, s);
    }
    static PhysicsWorld*& World(Rigidbody& b) { return b.world_; }
    static physics_detail::BodyEntry*& Entry(Rigidbody& b) { return b.entry_; }
    static physics_detail::BodyEntry* Entry(const Rigidbody& b) { return b.entry_; }
    static Vector3& StoredVelocity(Rigidbody& b) { return b.velocity_; }
    static Vector3& StoredAngularVelocity(Rigidbody& b) { return b.angularVelocity_; }
    static PhysicsWorld*& World(VehicleController& v) { return v.world_; }
    static physics_detail::VehicleEntry*& Entry(VehicleController& v) { return v.entry_; }
    static physics_detail::VehicleEntry* Entry(const VehicleController& v) { return v.entry_; }
};

}  // namespace platform
