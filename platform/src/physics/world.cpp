// The physics world: construction, attaching a scene, the layer filter, settings and queries. Its
// other parts: membership.cpp, placement.cpp, sync.cpp, step.cpp and events.cpp.

#include "physics/world_internal.h"
#include "platform/log.h"

namespace platform {

using namespace physics_detail;
using namespace world_detail;
using Access = PhysicsWorldAccess;

namespace physics_detail {

Pose WorldPose(const Transform& t) {
    return {t.Position(), t.Rotation(), t.LossyScale()};  // cached by the transform
}

// Hashes version and address of each transform from t upwards, stopping before stop, or at the
// root when stop is null. A local change or a new parent in that stretch changes the stamp.
// SyncBodies stops at the body's transform, so moving the body itself does not look like a
// collider moving within it.
uint64_t ChainStamp(const Transform& t, const Transform* stop) {
    uint64_t h = 1469598103934665603ull;
    for (const Transform* p = &t; p && p != stop; p = p->Parent()) {
        // The address goes in beside the version, so swapping one parent for another with the same
        // version still shows.
        h ^= p->Version() * 0x9e3779b97f4a7c15ull + reinterpret_cast<uintptr_t>(p);
        h *= 1099511628211ull;
        h ^= h >> 29;
    }
    return h;
}

// Hashes only the addresses of the ancestors, without versions and without t itself. Moving or
// scaling leaves the stamp alone; reparenting anywhere above changes it.
uint64_t LineageStamp(const Transform& t) {
    uint64_t h = 1469598103934665603ull;
    for (const Transform* p = t.Parent(); p; p = p->Parent()) {
        h ^= reinterpret_cast<uintptr_t>(p);
        h *= 1099511628211ull;
        h ^= h >> 29;
    }
    return h;
}

// Looks on the object itself first, then on each ancestor. Bodies that are not effective are
// passed over, so a collider below a disabled body belongs to the next one further up. Null means
// there is none.
Rigidbody* NearestBody(const SceneObject& object) {
    for (const Transform* t = &object.GetTransform(); t; t = t->Parent())
        for (const auto& c : t->Object().Components())
            if (auto* rb = dynamic_cast<Rigidbody*>(c.get()); rb && rb->IsEffective())
                return rb;
    return nullptr;
}

}  // namespace physics_detail

// ------------------------------------------------------------------------------------------------
// Layer filter

bool PhysicsWorld::Impl::LayerFilter::needBroadphaseCollision(btBroadphaseProxy* p0,
                                                              btBroadphaseProxy* p1) const {
    // The library asks this when two bounding boxes begin to overlap and keeps the answer as a
    // pair. A later change of layer or motion therefore takes effect only after the object's pairs
    // are refreshed. Objects without an owner never pair.
    const Owner* a = OwnerOf(static_cast<const btCollisionObject*>(p0->m_clientObject));
    const Owner* b = OwnerOf(static_cast<const btCollisionObject*>(p1->m_clientObject));
    if (!a || !b)
        return false;
    if (!layers->Collides(a->layer, b->layer))
        return false;
    // The null test matters: two colliders without a body both hold null here and must not be
    // taken for parts of the same one.
    if (a->body && a->body == b->body)
        return false;  // a body never touches its own triggers
    // Applies to triggers too: a static trigger does not notice static objects, though it does
    // notice kinematic and dynamic ones.
    if (a->motion == Motion::Static && b->motion == Motion::Static)
        return false;
    // Solids touch only when one of them is pushed around; triggers see anything that moves.
    if (!a->trigger && !b->trigger && a->motion != Motion::Dynamic && b->motion != Motion::Dynamic)
        return false;
    return true;
}

// ------------------------------------------------------------------------------------------------
// Construction

PhysicsWorld::Impl::Impl(PhysicsWorld& owner, PhysicsSettings s) : self(owner), settings(std::move(s)) {
    // The filter reads the live matrix through this pointer, so new rules apply to new pairs at
    // once; existing pairs wait for RefreshLayerPairs.
    filter.layers = &settings.layers;
    broadphase.getOverlappingPairCache()->setOverlapFilterCallback(&filter);
    world.setGravity(physics_detail::ToBt(settings.gravity));
    // Sleeping and static objects keep their bounds; everything moved by hand updates its own.
    world.setForceUpdateAllAabbs(false);
}

PhysicsWorld::Impl::~Impl() {
    DropAll();
}

// Empties the world and cuts the links held by components, so that their later OnDisabled finds no
// world to leave. Vehicles go first because destroying one still touches its body. Exits still
// pending are discarded. Calling it on an empty world does nothing harmful, which matters as
// Detach and the destructor both call it.
void PhysicsWorld::Impl::DropAll() {
    pendingExits.clear();
    for (auto& v : vehicles) {
        DestroyVehicle(*this, *v);
        Access::Entry(*v->controller) = nullptr;
        Access::World(*v->controller) = nullptr;
    }
    vehicles.clear();
    for (auto& e : colliders) {
        // Solid colliders below a body have no object of their own; their shapes leave the world
        // with the body. Objects must be taken out before the entries are cleared, since the
        // library holds plain pointers to them.
        if (e->object)
            world.removeCollisionObject(e->object.get());
        Access::Entry(*e->collider) = nullptr;
        Access::World(*e->collider) = nullptr;
    }
    for (auto& b : bodies) {
        if (b->inWorld)
            world.removeRigidBody(b->body.get());
        Access::Entry(*b->rb) = nullptr;
        Access::World(*b->rb) = nullptr;
    }
    colliders.clear();
    bodies.clear();
    previous.clear();
    FreeGraves();
}

PhysicsWorld::PhysicsWorld(PhysicsSettings settings)
    : impl_(std::make_unique<Impl>(*this, std::move(settings))) {}

PhysicsWorld::PhysicsWorld(const std::filesystem::path& settingsFile)
    : PhysicsWorld(PhysicsSettings::Load(settingsFile)) {}

PhysicsWorld::~PhysicsWorld() {
    Detach();
}

// Keeps scene and world paired one to one: this world first leaves its former scene, and the
// scene's former world lets go of it. Attaching the same scene again changes nothing and keeps the
// simulation state.
void PhysicsWorld::Attach(Scene& scene) {
    if (scene_ == &scene)
        return;
    Detach();
    if (scene.Physics() && scene.Physics() != this)
        scene.Physics()->Detach();
    scene_ = &scene;
    scene.SetPhysics(this);
    // Components already effective join now, bodies and vehicles after the colliders they carry.
    for (SceneObject* root : scene.Roots()) {
        root->VisitTree(false, [&](SceneObject& o) {
            if (o.IsDestroyRequested())
                return true;
            for (const auto& c : o.Components()) {
                // Components skipped here join through their own enabling call, once the scene
                // knows its world.
                if (!c->IsEffective())
                    continue;
                if (auto* col = dynamic_cast<Collider*>(c.get()))
                    impl_->Join(*col);
                else if (auto* rb = dynamic_cast<Rigidbody*>(c.get()))
                    impl_->Join(*rb);
                else if (auto* v = dynamic_cast<VehicleController*>(c.get()))
                    impl_->Join(*v);
            }
            return true;
        });
    }
}

void PhysicsWorld::Detach() {
    impl_->DropAll();
    // Clears the scene's link only if it still points here, so another world that has taken over
    // is not unhooked.
    if (scene_ && scene_->Physics() == this)
        scene_->SetPhysics(nullptr);
    scene_ = nullptr;
}

void PhysicsWorld::Step(float dt) {
    impl_->Step(dt);
}

// Rejects layers out of range with an error and leaves the matrix as it was.
void PhysicsWorld::IgnoreLayerCollision(int a, int b, bool ignore) {
    if (a < 0 || a >= LayerCount || b < 0 || b >= LayerCount) {
        log::Error(
            "[PhysicsWorld::IgnoreLayerCollision] layers {0} and {1} must be within 0…31; nothing changed", a,
            b);
        return;
    }
    impl_->SetCollides(a, b, !ignore);
}

bool PhysicsWorld::GetIgnoreLayerCollision(int a, int b) const {
    return !impl_->settings.layers.Collides(a, b);
}
const CollisionMatrix& PhysicsWorld::Layers() const {
    return impl_->settings.layers;
}
uint32_t PhysicsWorld::CollisionMask(int layer) const {
    return impl_->settings.layers.Mask(layer);
}

bool PhysicsWorld::Raycast(Vector3 origin, Vector3 direction, float maxDistance, RaycastHit& hit,
                           uint32_t layerMask, QueryTriggers triggers) {
    return impl_->Raycast(origin, direction, maxDistance, hit, layerMask, triggers);
}

Vector3 PhysicsWorld::Gravity() const {
    return impl_->settings.gravity;
}
void PhysicsWorld::SetGravity(Vector3 gravity) {
    // A single NaN would spread through velocities into the pose of every falling body, so the old
    // gravity stays.
    if (!std::isfinite(gravity.x) || !std::isfinite(gravity.y) || !std::isfinite(gravity.z)) {
        log::Error("[PhysicsWorld::SetGravity] gravity is not a finite number; ignored");
        return;
    }
    impl_->settings.gravity = gravity;
    impl_->world.setGravity(physics_detail::ToBt(gravity));
    // Has to follow the world's own setting: bodies without useGravity get zero again, and
    // sleeping ones are woken, as they would otherwise stay at rest under the new gravity.
    for (auto& b : impl_->bodies)
        if (b->body && b->inWorld && !b->kinematic) {
            b->body->setGravity(b->useGravity ? physics_detail::ToBt(gravity) : btVector3(0, 0, 0));
            b->body->activate(true);
        }
}

const PhysicsStats& PhysicsWorld::Stats() const {
    return impl_->stats;
}

// Changes the matrix at once but only marks the two layers for a pair refresh. Several changes are
// gathered in the mask and handled by one walk in RefreshLayerPairs. Setting the value already in
// force costs nothing.
void PhysicsWorld::Impl::SetCollides(int a, int b, bool collide) {
    if (settings.layers.Collides(a, b) == collide)
        return;
    settings.layers.SetCollides(a, b, collide);
    layerRefreshMask |= LayerBit(a) | LayerBit(b);
}

// ------------------------------------------------------------------------------------------------
// Queries

bool PhysicsWorld::Impl::Raycast(Vector3 origin, Vector3 direction, float maxDistance, RaycastHit& hit,
                                 uint32_t mask, QueryTriggers triggers) {
    // Finds the closest collider along the ray. The caller's hit is written only on success; a
    // false return leaves it untouched.
    float length = direction.Magnitude();
    bool finite = std::isfinite(origin.x) && std::isfinite(origin.y) && std::isfinite(origin.z) &&
                  std::isfinite(length);
    // The negated comparison also refuses a NaN distance. An infinite distance is allowed and is
    // capped below.
    if (!finite || length < 1e-6f || !(maxDistance > 0)) {
        log::Warning(
            "[PhysicsWorld::Raycast] needs a finite origin, a non-zero direction and a positive distance");
        return false;
    }
    // While a step is running nothing is flushed, and the query sees the world as it stands at
    // that moment.
    if (!stepping)
        Flush();
    // Keeps the end point finite: an infinite range becomes 1,000,000 m, and nothing beyond that
    // is found.
    float distance = std::min(maxDistance, 1.0e6f);
    btVector3 from = physics_detail::ToBt(origin);
    // The direction need not be a unit vector: (0, 0, 2) with a distance of 10 ends 10 m ahead,
    // not 20.
    btVector3 to = physics_detail::ToBt(origin + direction / length * distance);

    struct Callback : btCollisionWorld::ClosestRayResultCallback {
        Callback(const btVector3& f, const btVector3& t) : ClosestRayResultCallback(f, t) {}
        uint32_t mask = AllLayers;
        bool hitTriggers = false;
        int childIndex = -1;
        // Runs before any shape is tested, so a filtered object cannot hide one behind it.
        bool needsCollision(btBroadphaseProxy* proxy) const override {
            const Owner* o = OwnerOf(static_cast<const btCollisionObject*>(proxy->m_clientObject));
            if (!o || !(LayerBit(o->layer) & mask))
                return false;
            return hitTriggers || !o->trigger;
        }
        btScalar addSingleResult(btCollisionWorld::LocalRayResult& result, bool normalInWorldSpace) override {
            // The library reports a hit only when it is nearer than the last, so the child index
            // kept at the end belongs to the closest hit. It is reset to -1 when the hit has no
            // shape info, so an index from an earlier object is not carried over.
            btScalar f = ClosestRayResultCallback::addSingleResult(result, normalInWorldSpace);
            // For compound shapes the library reports the child as the "triangle" index.
            childIndex = result.m_localShapeInfo ? result.m_localShapeInfo->m_triangleIndex : -1;
            return f;
        }
    } cb(from, to);
    cb.mask = mask;
    cb.hitTriggers = triggers == QueryTriggers::Collide;
    world.rayTest(from, to, cb);
    if (!cb.hasHit())
        return false;
    // One body's object can stand for several colliders; the child index picks the one that was
    // hit. If none can be found, the ray counts as a miss.
    ColliderEntry* e = Resolve(cb.m_collisionObject, cb.childIndex);
    if (!e)
        return false;
    hit.point = FromBt(cb.m_hitPointWorld);
    hit.normal = FromBt(cb.m_hitNormalWorld).Normalized();
    // The fraction refers to the capped length: 0.25 of a 40 m ray is 10 m.
    hit.distance = static_cast<float>(cb.m_closestHitFraction) * distance;
    hit.collider = e->collider;
    // Null for a collider that belongs to no body.
    hit.body = e->body ? e->body->rb : nullptr;
    return true;
}

}  // namespace platform
