// The physics world: membership of colliders and bodies, transform sync, the step and its events.
#include <BulletCollision/CollisionShapes/btTriangleIndexVertexArray.h>

#include <algorithm>
#include <chrono>
#include <cmath>

#include "physics/internal.h"
#include "platform/log.h"

namespace platform {

using namespace physics_detail;
using Access = PhysicsWorldAccess;

namespace {

// Solid contacts count from this separation on (metres): resting bodies hover around zero and must not
// flicker between touching and not. Triggers need a real overlap.
constexpr btScalar ContactSlop = 0.01f;

Owner* OwnerOf(const btCollisionObject* o) {
    return o ? static_cast<Owner*>(o->getUserPointer()) : nullptr;
}

uint64_t PairKey(uint32_t a, uint32_t b) {
    return (static_cast<uint64_t>(a) << 32) | b;
}

float MaxAbs(Vector3 v) {
    return std::max({std::fabs(v.x), std::fabs(v.y), std::fabs(v.z)});
}
// Metres: no shape reaches farther than this from its own centre (100 km), so sizes multiplied up
// through scales never reach the library as values it cannot place.
constexpr float MaxShapeExtent = 100000;
Vector3 Abs(Vector3 v) {
    return {std::fabs(v.x), std::fabs(v.y), std::fabs(v.z)};
}

ShapeKind KindOf(const Collider& c, bool& known) {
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
ShapeKey FieldKey(const ColliderEntry& e) {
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

btTransform ToBt(const Vector3& p, const Quaternion& q) {
    return btTransform(physics_detail::ToBt(q), physics_detail::ToBt(p));
}

/// Where a collider's own library object sits: the object's pose moved by the scaled `center`.
btTransform ColliderTransform(const Pose& pose, Vector3 center) {
    return ToBt(pose.position + pose.rotation * Vector3::Scale(pose.scale, center), pose.rotation);
}

void SetKinematicFlags(btCollisionObject& o) {
    o.setCollisionFlags((o.getCollisionFlags() & ~btCollisionObject::CF_STATIC_OBJECT) |
                        btCollisionObject::CF_KINEMATIC_OBJECT);
    o.forceActivationState(DISABLE_DEACTIVATION);
}

}  // namespace

namespace physics_detail {

Pose WorldPose(const Transform& t) {
    // Same composition as Transform::Position/Rotation/LossyScale, top-down along the chain.
    const Transform* chain[64];
    int n = 0;
    for (const Transform* p = &t; p; p = p->Parent()) {
        if (n == 64) {  // absurdly deep: fall back to the transform's own (slower) answers
            return {t.Position(), t.Rotation(), t.LossyScale()};
        }
        chain[n++] = p;
    }
    Pose w{chain[n - 1]->LocalPosition(), chain[n - 1]->LocalRotation(), chain[n - 1]->LocalScale()};
    for (int i = n - 2; i >= 0; --i) {
        const Transform* l = chain[i];
        w.position = w.position + w.rotation * Vector3::Scale(w.scale, l->LocalPosition());
        w.rotation = w.rotation * l->LocalRotation();
        w.scale = Vector3::Scale(w.scale, l->LocalScale());
    }
    return w;
}

uint64_t ChainStamp(const Transform& t, const Transform* stop) {
    uint64_t h = 1469598103934665603ull;
    for (const Transform* p = &t; p && p != stop; p = p->Parent()) {
        h ^= p->Version() * 0x9e3779b97f4a7c15ull + reinterpret_cast<uintptr_t>(p);
        h *= 1099511628211ull;
        h ^= h >> 29;
    }
    return h;
}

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
    const Owner* a = OwnerOf(static_cast<const btCollisionObject*>(p0->m_clientObject));
    const Owner* b = OwnerOf(static_cast<const btCollisionObject*>(p1->m_clientObject));
    if (!a || !b)
        return false;
    if (!layers->Collides(a->layer, b->layer))
        return false;
    if (a->body && a->body == b->body)
        return false;  // a body never touches its own triggers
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
    filter.layers = &settings.layers;
    broadphase.getOverlappingPairCache()->setOverlapFilterCallback(&filter);
    world.setGravity(physics_detail::ToBt(settings.gravity));
    // Sleeping and static objects keep their bounds; everything moved by hand updates its own.
    world.setForceUpdateAllAabbs(false);
}

PhysicsWorld::Impl::~Impl() {
    DropAll();
}

void PhysicsWorld::Impl::DropAll() {
    pendingExits.clear();
    for (auto& v : vehicles) {
        DestroyVehicle(*this, *v);
        Access::Entry(*v->controller) = nullptr;
        Access::World(*v->controller) = nullptr;
    }
    vehicles.clear();
    for (auto& e : colliders) {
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
    if (scene_ && scene_->Physics() == this)
        scene_->SetPhysics(nullptr);
    scene_ = nullptr;
}

void PhysicsWorld::Step(float dt) {
    impl_->Step(dt);
}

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
    if (!std::isfinite(gravity.x) || !std::isfinite(gravity.y) || !std::isfinite(gravity.z)) {
        log::Error("[PhysicsWorld::SetGravity] gravity is not a finite number; ignored");
        return;
    }
    impl_->settings.gravity = gravity;
    impl_->world.setGravity(physics_detail::ToBt(gravity));
    for (auto& b : impl_->bodies)
        if (b->body && b->inWorld && !b->kinematic) {
            b->body->setGravity(b->useGravity ? physics_detail::ToBt(gravity) : btVector3(0, 0, 0));
            b->body->activate(true);
        }
}

const PhysicsStats& PhysicsWorld::Stats() const {
    return impl_->stats;
}

void PhysicsWorld::Impl::SetCollides(int a, int b, bool collide) {
    if (settings.layers.Collides(a, b) == collide)
        return;
    settings.layers.SetCollides(a, b, collide);
    layerRefreshMask |= LayerBit(a) | LayerBit(b);
}

// ------------------------------------------------------------------------------------------------
// Membership

void PhysicsWorld::Impl::Join(Collider& c) {
    if (Access::Entry(c))
        return;
    bool known = false;
    ShapeKind kind = KindOf(c, known);
    if (!known) {
        log::Error(
            "[PhysicsWorld] collider type {0} on '{1}' has no shape the world knows; it does not collide",
            c.TypeName(), c.Object().Name());
        return;
    }
    auto e = std::make_unique<ColliderEntry>();
    e->collider = &c;
    e->id = nextId++;
    e->kind = kind;
    e->listIndex = colliders.size();
    Access::Entry(c) = e.get();
    Access::World(c) = &self;
    colliders.push_back(std::move(e));
    anyUnplaced = true;
}

void PhysicsWorld::Impl::QueueExits(ColliderEntry& e) {
    for (PairState& p : previous) {
        if (p.dead || (p.a != &e && p.b != &e))
            continue;
        p.dead = true;
        if (!p.zone || !p.entered || !p.a->collider || !p.b->collider)
            continue;
        PendingExit x;
        x.a = Handle<Collider>(p.a->collider);
        x.b = Handle<Collider>(p.b->collider);
        if (p.a->body)
            x.bodyA = Handle<SceneObject>(&p.a->body->rb->Object());
        if (p.b->body)
            x.bodyB = Handle<SceneObject>(&p.b->body->rb->Object());
        pendingExits.push_back(std::move(x));
    }
}

void PhysicsWorld::Impl::Bury(std::unique_ptr<ColliderEntry> e) {
    if (delivering > 0)
        colliderGraves.push_back(std::move(e));
}

void PhysicsWorld::Impl::FreeGraves() {
    colliderGraves.clear();
    bodyGraves.clear();
}

void PhysicsWorld::Impl::Leave(Collider& c) {
    ColliderEntry* e = Access::Entry(c);
    if (!e)
        return;
    QueueExits(*e);
    Unplace(*e);
    e->gone = true;
    Access::Entry(c) = nullptr;
    Access::World(c) = nullptr;
    size_t i = e->listIndex;
    std::unique_ptr<ColliderEntry> owned = std::move(colliders[i]);
    if (i + 1 != colliders.size()) {
        colliders[i] = std::move(colliders.back());
        colliders[i]->listIndex = i;
    }
    colliders.pop_back();
    Bury(std::move(owned));
}

void PhysicsWorld::Impl::Forget(Collider& c) {
    // Deliver in order every exit that names this collider; hooks may queue more, so re-read the size.
    for (size_t i = 0; i < pendingExits.size();) {
        if (pendingExits[i].a.Get() != &c && pendingExits[i].b.Get() != &c) {
            ++i;
            continue;
        }
        PendingExit x = std::move(pendingExits[i]);
        pendingExits.erase(pendingExits.begin() + static_cast<std::ptrdiff_t>(i));
        DeliverPendingExit(x);
    }
    if (delivering == 0)
        FreeGraves();
}

void PhysicsWorld::Impl::Join(Rigidbody& rb) {
    if (Access::Entry(rb))
        return;
    auto b = std::make_unique<BodyEntry>();
    b->rb = &rb;
    b->listIndex = bodies.size();
    Access::Entry(rb) = b.get();
    Access::World(rb) = &self;
    bodies.push_back(std::move(b));
    structureDirty = true;
    anyVehiclePending = true;
}

void PhysicsWorld::Impl::Leave(Rigidbody& rb) {
    BodyEntry* b = Access::Entry(rb);
    if (!b)
        return;
    if (VehicleEntry* v = b->vehicle) {
        DestroyVehicle(*this, *v);  // waits for a body again
        anyVehiclePending = true;
    }
    if (b->inWorld) {
        Access::StoredVelocity(rb) = FromBt(b->body->getLinearVelocity());
        Access::StoredAngularVelocity(rb) = FromBt(b->body->getAngularVelocity());
        world.removeRigidBody(b->body.get());
        b->inWorld = false;
    }
    // Its colliders find their new place (static, or an outer body) at the next flush.
    std::vector<ColliderEntry*> members = b->solids;
    members.insert(members.end(), b->triggers.begin(), b->triggers.end());
    for (ColliderEntry* e : members) {
        e->body = nullptr;  // the compound goes with the body; Unplace must not rebuild it
        Unplace(*e);
    }
    b->solids.clear();
    b->triggers.clear();
    b->gone = true;
    Access::Entry(rb) = nullptr;
    Access::World(rb) = nullptr;
    size_t i = b->listIndex;
    std::unique_ptr<BodyEntry> owned = std::move(bodies[i]);
    if (i + 1 != bodies.size()) {
        bodies[i] = std::move(bodies.back());
        bodies[i]->listIndex = i;
    }
    bodies.pop_back();
    structureDirty = true;
    if (delivering > 0)
        bodyGraves.push_back(std::move(owned));
}

void PhysicsWorld::Impl::Join(VehicleController& v) {
    if (Access::Entry(v))
        return;
    auto e = std::make_unique<VehicleEntry>();
    e->controller = &v;
    Access::Entry(v) = e.get();
    Access::World(v) = &self;
    vehicles.push_back(std::move(e));
    anyVehiclePending = true;
}

void PhysicsWorld::Impl::Leave(VehicleController& v) {
    VehicleEntry* e = Access::Entry(v);
    if (!e)
        return;
    DestroyVehicle(*this, *e);
    if (e->body)
        e->body->vehicle = nullptr;
    Access::Entry(v) = nullptr;
    Access::World(v) = nullptr;
    std::erase_if(vehicles, [&](const std::unique_ptr<VehicleEntry>& p) { return p.get() == e; });
}

// ------------------------------------------------------------------------------------------------
// Placement: giving colliders and bodies their library objects

BodyEntry* PhysicsWorld::Impl::DesiredBody(const ColliderEntry& e) const {
    Rigidbody* rb = NearestBody(e.collider->Object());
    if (!rb || Access::World(*rb) != &self)
        return nullptr;
    return Access::Entry(*rb);
}

bool PhysicsWorld::Impl::BuildShape(ColliderEntry& e, Vector3 scale) {
    const Collider& c = *e.collider;
    const std::string& name = c.Object().Name();
    e.shape.reset();
    e.meshArray.reset();
    switch (e.kind) {
        case ShapeKind::Box: {
            Vector3 half = Abs(Vector3::Scale(static_cast<const BoxCollider&>(c).size, scale)) * 0.5f;
            if (!(MaxAbs(half) <= MaxShapeExtent)) {
                log::Error("[BoxCollider] '{0}' is larger than {1} m with its scale; it does not collide",
                           name, 2 * MaxShapeExtent);
                return false;
            }
            if (!(half.x > 0 && half.y > 0 && half.z > 0)) {
                log::Error(
                    "[BoxCollider] '{0}' has a size or scale of zero or less on some axis; it does not "
                    "collide",
                    name);
                return false;
            }
            auto box = std::make_unique<btBoxShape>(physics_detail::ToBt(half));
            // The library keeps its margin inside the box; thin boxes need a thinner one.
            float smallest = std::min({half.x, half.y, half.z});
            if (smallest < 0.2f)
                box->setMargin(smallest * 0.2f);
            e.shape = std::move(box);
            return true;
        }
        case ShapeKind::Sphere: {
            float r = static_cast<const SphereCollider&>(c).radius * MaxAbs(scale);
            if (!(r > 0)) {
                log::Error("[SphereCollider] '{0}' has a radius of zero or less; it does not collide", name);
                return false;
            }
            if (!(r <= MaxShapeExtent)) {
                log::Error(
                    "[SphereCollider] '{0}' has a radius above {1} m with its scale; it does not collide",
                    name, MaxShapeExtent);
                return false;
            }
            e.shape = std::make_unique<btSphereShape>(r);
            return true;
        }
        case ShapeKind::Capsule: {
            auto& cap = static_cast<const CapsuleCollider&>(c);
            int dir = cap.direction;
            if (dir < 0 || dir > 2) {
                log::Warning(
                    "[CapsuleCollider] '{0}' has direction {1}; expected 0 (X), 1 (Y) or 2 (Z); using Y",
                    name, dir);
                dir = 1;
            }
            Vector3 s = Abs(scale);
            float axis = dir == 0 ? s.x : dir == 1 ? s.y : s.z;
            float across = dir == 0 ? std::max(s.y, s.z) : dir == 1 ? std::max(s.x, s.z) : std::max(s.x, s.y);
            float r = cap.radius * across;
            float h = cap.height * axis;
            if (!(r > 0) || !(h >= 0)) {
                log::Error(
                    "[CapsuleCollider] '{0}' has a radius of zero or less or a negative height; it does not "
                    "collide",
                    name);
                return false;
            }
            if (!(r <= MaxShapeExtent && h <= 2 * MaxShapeExtent)) {
                log::Error("[CapsuleCollider] '{0}' is larger than {1} m with its scale; it does not collide",
                           name, 2 * MaxShapeExtent);
                return false;
            }
            float cylinder = std::max(0.0f, h - 2 * r);
            if (dir == 0)
                e.shape = std::make_unique<btCapsuleShapeX>(r, cylinder);
            else if (dir == 1)
                e.shape = std::make_unique<btCapsuleShape>(r, cylinder);
            else
                e.shape = std::make_unique<btCapsuleShapeZ>(r, cylinder);
            return true;
        }
        case ShapeKind::Mesh: {
            auto& m = static_cast<const MeshCollider&>(c);
            if (m.triangles.empty() || m.triangles.size() % 3 != 0 || m.vertices.size() < 3) {
                log::Error(
                    "[MeshCollider] '{0}' needs at least one triangle and a multiple of 3 indices (has {1} "
                    "vertices, {2} indices); it does not collide",
                    name, m.vertices.size(), m.triangles.size());
                return false;
            }
            // The library's compressed triangle tree keeps 21 bits per triangle index; a larger mesh would
            // be walked with wrapped indices.
            constexpr size_t MaxTriangles = size_t{1} << 21;
            if (m.triangles.size() / 3 > MaxTriangles) {
                log::Error(
                    "[MeshCollider] '{0}' has {1} triangles; at most {2} fit one mesh, so it does not "
                    "collide",
                    name, m.triangles.size() / 3, MaxTriangles);
                return false;
            }
            for (int index : m.triangles)
                if (index < 0 || static_cast<size_t>(index) >= m.vertices.size()) {
                    log::Error(
                        "[MeshCollider] '{0}' has the index {1} outside its {2} vertices; it does not "
                        "collide",
                        name, index, m.vertices.size());
                    return false;
                }
            e.meshVertices.clear();
            e.meshVertices.reserve(m.vertices.size() * 3);
            for (Vector3 v : m.vertices) {
                Vector3 p = Vector3::Scale(v, scale);
                if (!std::isfinite(p.x) || !std::isfinite(p.y) || !std::isfinite(p.z)) {
                    log::Error(
                        "[MeshCollider] '{0}' has a vertex that is not a finite number; it does not collide",
                        name);
                    return false;
                }
                if (!(MaxAbs(p) <= MaxShapeExtent)) {
                    log::Error(
                        "[MeshCollider] '{0}' has a vertex beyond {1} m of its centre with its scale; it "
                        "does "
                        "not collide",
                        name, MaxShapeExtent);
                    return false;
                }
                e.meshVertices.insert(e.meshVertices.end(), {p.x, p.y, p.z});
            }
            e.meshIndices = m.triangles;
            e.meshArray = std::make_unique<btTriangleIndexVertexArray>(
                static_cast<int>(e.meshIndices.size() / 3), e.meshIndices.data(),
                3 * static_cast<int>(sizeof(int)), static_cast<int>(m.vertices.size()), e.meshVertices.data(),
                3 * static_cast<int>(sizeof(btScalar)));
            e.shape = std::make_unique<btBvhTriangleMeshShape>(e.meshArray.get(), true);
            return true;
        }
    }
    return false;
}

void PhysicsWorld::Impl::Place(ColliderEntry& e) {
    Collider& c = *e.collider;
    Transform& t = c.GetTransform();
    BodyEntry* b = DesiredBody(e);
    Pose pose = WorldPose(t);
    ShapeKey key = FieldKey(e);
    key.scale = pose.scale;

    bool child = b && !c.isTrigger;
    if (child && e.kind == ShapeKind::Mesh && !b->rb->isKinematic) {
        if (!e.warnedMeshOnBody)
            log::Error(
                "[MeshCollider] '{0}' is under the moving body '{1}'; triangle meshes are static only, so it "
                "is "
                "left out",
                c.Object().Name(), b->rb->Object().Name());
        e.warnedMeshOnBody = true;
        e.key = key;
        return;
    }
    if (!BuildShape(e, pose.scale)) {
        e.invalidShape = true;
        e.key = key;
        return;
    }
    e.invalidShape = false;
    e.key = key;

    if (child) {
        e.body = b;
        b->solids.push_back(&e);
        b->dirty = true;
        e.placed = true;
        e.stamp = ChainStamp(t, &b->rb->GetTransform());
        return;
    }

    e.owner = Owner{};
    e.owner.layer = c.Object().Layer();
    e.owner.trigger = c.isTrigger;
    e.owner.single = &e;
    e.owner.body = b;
    btTransform xf = ColliderTransform(pose, c.center);
    if (c.isTrigger) {
        auto o = std::make_unique<btCollisionObject>();
        o->setCollisionShape(e.shape.get());
        o->setWorldTransform(xf);
        o->setInterpolationWorldTransform(xf);
        o->setCollisionFlags(btCollisionObject::CF_NO_CONTACT_RESPONSE | btCollisionObject::CF_STATIC_OBJECT);
        // Triggers are always awake so that a body resting inside keeps reporting stays.
        o->forceActivationState(DISABLE_DEACTIVATION);
        e.owner.motion = Motion::Static;
        if (b || e.moving) {
            SetKinematicFlags(*o);
            e.owner.motion = Motion::Kinematic;
        }
        o->setUserPointer(&e.owner);
        world.addCollisionObject(o.get(), -1, -1);
        e.object = std::move(o);
    } else {
        auto motion = std::make_unique<btDefaultMotionState>(xf);
        btRigidBody::btRigidBodyConstructionInfo info(0, motion.get(), e.shape.get());
        auto rbody = std::make_unique<btRigidBody>(info);
        rbody->setUserPointer(&e.owner);
        e.owner.motion = Motion::Static;
        if (e.moving) {
            SetKinematicFlags(*rbody);
            e.owner.motion = Motion::Kinematic;
        }
        world.addRigidBody(rbody.get(), -1, -1);
        e.motion = std::move(motion);
        e.object = std::move(rbody);
    }
    world.updateSingleAabb(e.object.get());
    if (b)
        b->triggers.push_back(&e);
    e.body = b;
    e.placed = true;
    e.stamp = ChainStamp(t);
}

void PhysicsWorld::Impl::Unplace(ColliderEntry& e) {
    if (e.object) {
        world.removeCollisionObject(e.object.get());
        e.object.reset();
        e.motion.reset();
    }
    if (BodyEntry* b = e.body) {
        auto it = std::find(b->solids.begin(), b->solids.end(), &e);
        if (it != b->solids.end()) {
            b->solids.erase(it);
            e.body = nullptr;
            RebuildBody(*b);  // the compound must stop pointing at this shape before it is freed
        } else {
            std::erase(b->triggers, &e);
        }
    }
    e.body = nullptr;
    e.childIndex = -1;
    e.shape.reset();
    e.meshArray.reset();
    e.placed = false;
    anyUnplaced = true;
}

btTransform PhysicsWorld::Impl::BodyFrame(const BodyEntry& b, const Pose& pose) const {
    Vector3 com = Vector3::Scale(pose.scale, b.rb->centerOfMass);
    return ToBt(pose.position + pose.rotation * com, pose.rotation);
}

void PhysicsWorld::Impl::RebuildBody(BodyEntry& b) {
    Rigidbody& rb = *b.rb;
    Transform& t = rb.GetTransform();
    Pose pose = WorldPose(t);
    bool firstTime = !b.body;
    if (!b.body) {
        b.emptyShape = std::make_unique<btEmptyShape>();
        btRigidBody::btRigidBodyConstructionInfo info(1, nullptr, b.emptyShape.get());
        b.body = std::make_unique<btRigidBody>(info);
    }
    if (b.inWorld) {
        world.removeRigidBody(b.body.get());
        b.inWorld = false;
    }
    btTransform frame = BodyFrame(b, pose);
    btTransform inverse = frame.inverse();
    auto compound = std::make_unique<btCompoundShape>(true, static_cast<int>(b.solids.size()));
    for (size_t i = 0; i < b.solids.size(); ++i) {
        ColliderEntry& e = *b.solids[i];
        const Transform& ct = e.collider->GetTransform();
        Pose cp = WorldPose(ct);
        btTransform placed = ColliderTransform(cp, e.collider->center);
        compound->addChildShape(inverse * placed, e.shape.get());
        e.childIndex = static_cast<int>(i);
        e.stamp = ChainStamp(ct, &t);
    }
    b.body->setCollisionShape(b.solids.empty() ? static_cast<btCollisionShape*>(b.emptyShape.get())
                                               : compound.get());
    b.compound = std::move(compound);  // the old compound goes only after the body stopped using it
    b.scale = pose.scale;
    b.comLocal = Vector3::Scale(pose.scale, rb.centerOfMass);
    b.centerOfMass = rb.centerOfMass;

    b.owner = Owner{};
    b.owner.layer = rb.Object().Layer();
    b.owner.body = &b;
    b.body->setUserPointer(&b.owner);
    b.body->setWorldTransform(frame);
    b.body->setInterpolationWorldTransform(frame);
    ApplyBodyParams(b);
    if (firstTime) {
        if (!b.kinematic) {
            b.body->setLinearVelocity(physics_detail::ToBt(Access::StoredVelocity(rb)));
            b.body->setAngularVelocity(physics_detail::ToBt(Access::StoredAngularVelocity(rb)));
        }
        b.body->setInterpolationLinearVelocity(b.body->getLinearVelocity());
        b.body->setInterpolationAngularVelocity(b.body->getAngularVelocity());
    }
    world.addRigidBody(b.body.get(), -1, -1);
    b.inWorld = true;
    b.body->activate(true);
    b.dirty = false;
    b.stamp = ChainStamp(t);
}

void PhysicsWorld::Impl::ApplyBodyParams(BodyEntry& b) {
    Rigidbody& rb = *b.rb;
    btRigidBody& body = *b.body;
    float mass = rb.mass;
    if (!(mass > 0) || !std::isfinite(mass)) {
        if (b.mass != mass)
            log::Warning("[Rigidbody] '{0}' has mass {1}; bodies need a positive mass, using 1 kg",
                         rb.Object().Name(), mass);
        mass = 1;
    }
    b.mass = rb.mass;
    b.drag = rb.drag;
    b.angularDrag = rb.angularDrag;
    b.useGravity = rb.useGravity;
    b.kinematic = rb.isKinematic;

    // Drag is an exponential decay rate per second; the library wants the fraction lost per second.
    auto fraction = [](float rate) {
        return rate > 0 && std::isfinite(rate) ? 1.0f - std::exp(-rate) : 0.0f;
    };
    body.setDamping(fraction(rb.drag), fraction(rb.angularDrag));

    if (rb.isKinematic) {
        SetKinematicFlags(body);
        body.setMassProps(0, btVector3(0, 0, 0));
        if (!b.motion)
            b.motion = std::make_unique<btDefaultMotionState>();
        b.motion->setWorldTransform(body.getWorldTransform());
        body.setMotionState(b.motion.get());
        body.setLinearVelocity(btVector3(0, 0, 0));
        body.setAngularVelocity(btVector3(0, 0, 0));
        b.owner.motion = Motion::Kinematic;
    } else {
        body.setCollisionFlags(body.getCollisionFlags() & ~(btCollisionObject::CF_KINEMATIC_OBJECT |
                                                            btCollisionObject::CF_STATIC_OBJECT));
        if (body.getActivationState() == DISABLE_DEACTIVATION && !b.vehicle)
            body.forceActivationState(ACTIVE_TAG);
        body.setMotionState(nullptr);
        btVector3 inertia(0, 0, 0);
        if (b.solids.empty())
            inertia = btVector3(0.1f, 0.1f, 0.1f) * mass;
        else
            body.getCollisionShape()->calculateLocalInertia(mass, inertia);
        body.setMassProps(mass, inertia);
        body.updateInertiaTensor();
        body.setFlags(rb.useGravity ? body.getFlags() & ~BT_DISABLE_WORLD_GRAVITY
                                    : body.getFlags() | BT_DISABLE_WORLD_GRAVITY);
        body.setGravity(rb.useGravity ? physics_detail::ToBt(settings.gravity) : btVector3(0, 0, 0));
        b.owner.motion = Motion::Dynamic;
    }
}

void PhysicsWorld::Impl::Flush() {
    if (structureDirty) {
        structureDirty = false;
        // A body that joined takes over the colliders below it; one that left hands them on.
        for (size_t i = 0; i < colliders.size(); ++i) {
            ColliderEntry& e = *colliders[i];
            if (e.placed && DesiredBody(e) != e.body)
                Unplace(e);
        }
    }
    if (anyUnplaced) {
        anyUnplaced = false;
        for (size_t i = 0; i < colliders.size(); ++i) {
            ColliderEntry& e = *colliders[i];
            if (!e.placed && !e.invalidShape && !e.warnedMeshOnBody)
                Place(e);
        }
    }
    for (auto& b : bodies)
        if (b->dirty)
            RebuildBody(*b);
    if (anyVehiclePending) {
        anyVehiclePending = false;
        // A controller still without a body waits for the next body to join.
        for (auto& v : vehicles)
            if (!v->vehicle)
                BuildVehicle(*this, *v);
    }
}

// ------------------------------------------------------------------------------------------------
// Per-step sync: transforms and fields → library

void PhysicsWorld::Impl::Refresh(btCollisionObject* object) {
    world.refreshBroadphaseProxy(object);
    world.updateSingleAabb(object);
    object->activate(true);
}

void PhysicsWorld::Impl::SyncBodies() {
    for (size_t i = 0; i < bodies.size(); ++i) {
        BodyEntry& b = *bodies[i];
        if (!b.inWorld)
            continue;
        Rigidbody& rb = *b.rb;
        Transform& t = rb.GetTransform();

        if (rb.isKinematic != b.kinematic || rb.centerOfMass != b.centerOfMass) {
            RebuildBody(b);
            continue;
        }
        if (rb.mass != b.mass || rb.drag != b.drag || rb.angularDrag != b.angularDrag ||
            rb.useGravity != b.useGravity) {
            ApplyBodyParams(b);
            b.body->activate(true);
        }
        if (rb.Object().Layer() != b.owner.layer) {
            b.owner.layer = rb.Object().Layer();
            Refresh(b.body.get());
        }

        // Solid colliders below the body: a change of their fields or of their place in it. Old shapes
        // stay alive until the compound that points at them is rebuilt.
        bool rebuild = false;
        std::vector<std::unique_ptr<btCollisionShape>> retiredShapes;
        std::vector<std::unique_ptr<btTriangleIndexVertexArray>> retiredMeshes;
        for (size_t k = 0; k < b.solids.size() && !rebuild; ++k) {
            ColliderEntry& e = *b.solids[k];
            const Collider& c = *e.collider;
            if (c.isTrigger) {
                Unplace(e);  // rebuilds the body; the trigger gets its own object below
                Place(e);
                rebuild = true;
                break;
            }
            ShapeKey key = FieldKey(e);
            key.scale = e.key.scale;
            uint64_t stamp = ChainStamp(c.GetTransform(), &t);
            if (stamp != e.stamp && DesiredBody(e) != &b) {
                Unplace(e);  // moved out from under the body (or below a nearer one)
                Place(e);
                rebuild = true;
                break;
            }
            if (stamp != e.stamp)
                key.scale = WorldPose(c.GetTransform()).scale;
            if (!(key == e.key)) {
                e.key = key;
                retiredShapes.push_back(std::move(e.shape));
                retiredMeshes.push_back(std::move(e.meshArray));
                if (!BuildShape(e, key.scale)) {
                    e.invalidShape = true;
                    Unplace(e);
                    rebuild = true;
                    break;
                }
                rebuild = true;
            } else if (stamp != e.stamp) {
                rebuild = true;
            }
        }
        if (rebuild) {
            RebuildBody(b);
            continue;
        }

        uint64_t stamp = ChainStamp(t);
        if (stamp != b.stamp) {
            Pose pose = WorldPose(t);
            if (pose.scale != b.scale) {
                RebuildBody(b);
                continue;
            }
            btTransform frame = BodyFrame(b, pose);
            if (b.kinematic) {
                b.motion->setWorldTransform(frame);  // the library derives the push velocity from the move
            } else {
                // Set from code: a teleport, velocity kept.
                b.body->setWorldTransform(frame);
                b.body->setInterpolationWorldTransform(frame);
                b.body->activate(true);
            }
            world.updateSingleAabb(b.body.get());
            b.stamp = stamp;
        }
    }
}

void PhysicsWorld::Impl::SyncColliders() {
    for (size_t i = 0; i < colliders.size(); ++i) {
        ColliderEntry& e = *colliders[i];
        if (!e.placed) {
            // A collider whose shape could not be built tries again when its fields change.
            if (e.invalidShape) {
                ShapeKey key = FieldKey(e);
                key.scale = e.key.scale;
                if (!(key == e.key)) {
                    e.invalidShape = false;
                    Place(e);
                }
            }
            continue;
        }
        if (!e.object) {
            e.stepped = true;
            continue;  // solid children are synced with their body
        }
        Collider& c = *e.collider;
        if (c.isTrigger != e.owner.trigger) {
            Unplace(e);
            Place(e);
            if (!e.placed)
                continue;
        }
        if (c.Object().Layer() != e.owner.layer) {
            e.owner.layer = c.Object().Layer();
            Refresh(e.object.get());
        }
        const Transform& t = c.GetTransform();
        uint64_t stamp = ChainStamp(t);
        ShapeKey key = FieldKey(e);
        key.scale = e.key.scale;
        Pose pose;
        bool moved = stamp != e.stamp;
        if (moved && DesiredBody(e) != e.body) {
            Unplace(e);  // moved under a body, out from under one, or between bodies
            Place(e);
            continue;
        }
        if (moved) {
            pose = WorldPose(t);
            key.scale = pose.scale;
        }
        if (!(key == e.key)) {
            // New size or scale: a new shape in the same object.
            e.key = key;
            std::unique_ptr<btCollisionShape> old = std::move(e.shape);
            std::unique_ptr<btTriangleIndexVertexArray> oldMesh = std::move(e.meshArray);
            std::vector<btScalar> oldVertices = std::move(e.meshVertices);
            std::vector<int> oldIndices = std::move(e.meshIndices);
            if (!BuildShape(e, key.scale)) {
                e.shape = std::move(old);
                e.meshArray = std::move(oldMesh);
                e.meshVertices = std::move(oldVertices);
                e.meshIndices = std::move(oldIndices);
                Unplace(e);
                e.invalidShape = true;
                e.key = key;
                continue;
            }
            e.object->setCollisionShape(e.shape.get());
            Refresh(e.object.get());  // pairs keep algorithms built for the old shape
            if (!moved)
                pose = WorldPose(t);
            moved = true;
        }
        if (moved) {
            btTransform xf = ColliderTransform(pose, c.center);
            if (xf == e.object->getWorldTransform()) {
                // The chain changed without moving it (a layer or an unrelated ancestor field).
                e.stamp = stamp;
                e.stepped = true;
                continue;
            }
            if (e.owner.motion == Motion::Static && e.stepped && !e.body) {
                // Moved after it took part in a step: a moving part from now on, pushing what it meets.
                e.moving = true;
                e.owner.motion = Motion::Kinematic;
                SetKinematicFlags(*e.object);
                if (auto* rbody = btRigidBody::upcast(e.object.get())) {
                    world.removeRigidBody(rbody);
                    rbody->setMotionState(e.motion.get());
                    world.addRigidBody(rbody, -1, -1);
                } else {
                    Refresh(e.object.get());
                }
            }
            if (auto* rbody = btRigidBody::upcast(e.object.get());
                rbody && e.owner.motion == Motion::Kinematic) {
                e.motion->setWorldTransform(xf);
                rbody->setWorldTransform(xf);  // also where queries see it before the step
            } else {
                e.object->setWorldTransform(xf);
                if (e.owner.motion == Motion::Static) {
                    // Placement before the first step: no motion, no velocity.
                    e.object->setInterpolationWorldTransform(xf);
                    if (e.motion)
                        e.motion->setWorldTransform(xf);
                }
            }
            world.updateSingleAabb(e.object.get());
            e.stamp = stamp;
        }
        e.stepped = true;
    }
}

void PhysicsWorld::Impl::RefreshLayerPairs() {
    uint32_t mask = layerRefreshMask;
    layerRefreshMask = 0;
    btCollisionObjectArray& objects = world.getCollisionObjectArray();
    for (int i = 0; i < objects.size(); ++i) {
        Owner* o = OwnerOf(objects[i]);
        if (o && (LayerBit(o->layer) & mask))
            Refresh(objects[i]);
    }
}

void PhysicsWorld::Impl::WriteBack() {
    for (size_t i = 0; i < bodies.size(); ++i) {
        BodyEntry& b = *bodies[i];
        if (!b.inWorld || b.kinematic || !b.body->isActive())
            continue;
        const btTransform& frame = b.body->getWorldTransform();
        Quaternion q = FromBt(frame.getRotation()).Normalized();
        Vector3 p = FromBt(frame.getOrigin()) - q * b.comLocal;
        b.rb->GetTransform().SetPositionAndRotation(p, q);
    }
    // After every body moved: a body below another sees its parent's move in its own chain too.
    for (size_t i = 0; i < bodies.size(); ++i) {
        BodyEntry& b = *bodies[i];
        if (b.inWorld && !b.kinematic)
            b.stamp = ChainStamp(b.rb->GetTransform());
    }
}

// ------------------------------------------------------------------------------------------------
// The step

void PhysicsWorld::Impl::Step(float dt) {
    if (stepping || delivering > 0) {
        log::Error("[PhysicsWorld::Step] called again from inside a step or its events; ignored");
        return;
    }
    if (!(dt > 0) || !std::isfinite(dt)) {
        log::Error("[PhysicsWorld::Step] time step {0} is not a positive number; step skipped", dt);
        return;
    }
    using Clock = std::chrono::steady_clock;
    auto start = Clock::now();
    stepping = true;

    Flush();
    SyncBodies();
    SyncColliders();
    if (layerRefreshMask)
        RefreshLayerPairs();
    for (auto& v : vehicles)
        if (v->vehicle)
            ApplyVehicleInput(*this, *v, dt);

    // The library's own work: the wheels (rays, suspension, tyre impulses), then exactly one internal
    // step of dt. The wheels act before the step rather than after it (as a library action would), so
    // the chassis velocity read after the step is the one it moved with; a car at rest reads zero.
    auto solverStart = Clock::now();
    for (auto& v : vehicles)
        if (v->vehicle)
            v->vehicle->updateVehicle(dt);
    world.stepSimulation(dt, 0, dt);
    auto solverEnd = Clock::now();

    WriteBack();
    Gather();
    stepping = false;
    Deliver();

    auto end = Clock::now();
    stats.steps++;
    stats.stepSeconds += std::chrono::duration<double>(end - start).count();
    stats.solverSeconds += std::chrono::duration<double>(solverEnd - solverStart).count();
}

ColliderEntry* PhysicsWorld::Impl::Resolve(const btCollisionObject* object, int index) {
    Owner* o = OwnerOf(object);
    if (!o)
        return nullptr;
    if (o->single)
        return o->single;
    BodyEntry* b = o->body;
    if (!b || b->solids.empty())
        return nullptr;
    if (b->solids.size() == 1)
        return b->solids[0];
    if (index < 0 || static_cast<size_t>(index) >= b->solids.size())
        return nullptr;
    return b->solids[static_cast<size_t>(index)];
}

void PhysicsWorld::Impl::Gather() {
    raw.clear();
    uint32_t sequence = 0;
    int manifolds = dispatcher.getNumManifolds();
    for (int m = 0; m < manifolds; ++m) {
        btPersistentManifold* manifold = dispatcher.getManifoldByIndexInternal(m);
        int n = manifold->getNumContacts();
        if (n == 0)
            continue;
        const Owner* o0 = OwnerOf(manifold->getBody0());
        const Owner* o1 = OwnerOf(manifold->getBody1());
        if (!o0 || !o1)
            continue;
        bool zone = o0->trigger || o1->trigger;
        btScalar threshold = zone ? btScalar(0) : ContactSlop;
        for (int j = 0; j < n; ++j) {
            const btManifoldPoint& pt = manifold->getContactPoint(j);
            if (pt.getDistance() > threshold)
                continue;
            ColliderEntry* e0 = Resolve(manifold->getBody0(), pt.m_index0);
            ColliderEntry* e1 = Resolve(manifold->getBody1(), pt.m_index1);
            if (!e0 || !e1 || e0 == e1)
                continue;
            bool swap = e1->id < e0->id;
            RawPoint r;
            r.a = swap ? e1 : e0;
            r.b = swap ? e0 : e1;
            r.key = PairKey(r.a->id, r.b->id);
            r.sequence = sequence++;
            r.zone = zone;
            Vector3 normal = FromBt(pt.m_normalWorldOnB);  // from body 1 toward body 0
            r.point.normal = swap ? -normal : normal;
            r.point.point = (FromBt(pt.getPositionWorldOnA()) + FromBt(pt.getPositionWorldOnB())) * 0.5f;
            r.point.separation = static_cast<float>(pt.getDistance());
            raw.push_back(r);
        }
    }
    std::sort(raw.begin(), raw.end(), [](const RawPoint& x, const RawPoint& y) {
        return x.key != y.key ? x.key < y.key : x.sequence < y.sequence;
    });

    current.clear();
    points.clear();
    for (size_t i = 0; i < raw.size();) {
        size_t j = i;
        PairState p{
            raw[i].key, raw[i].a, raw[i].b, raw[i].zone, false, false, static_cast<uint32_t>(points.size()),
            0};
        for (; j < raw.size() && raw[j].key == raw[i].key; ++j) {
            p.zone = p.zone || raw[j].zone;
            if (!p.zone)
                points.push_back(raw[j].point);
        }
        if (p.zone) {
            points.resize(p.pointBegin);
        } else {
            p.pointCount = static_cast<uint32_t>(points.size()) - p.pointBegin;
        }
        current.push_back(p);
        i = j;
    }

    // Compare with the pairs of the last step (both sorted by key).
    exits.clear();
    enters.clear();
    stays.clear();
    size_t a = 0, b = 0;
    while (a < previous.size() || b < current.size()) {
        if (a < previous.size() && previous[a].dead) {
            ++a;
            continue;
        }
        bool takePrev = b == current.size() || (a < previous.size() && previous[a].key < current[b].key);
        bool takeCur = a == previous.size() || (b < current.size() && current[b].key < previous[a].key);
        if (takePrev) {
            const PairState& p = previous[a++];
            if (p.zone && p.entered)
                exits.push_back({p.a, p.b});
        } else if (takeCur) {
            enters.push_back(static_cast<uint32_t>(b));
            stays.push_back(static_cast<uint32_t>(b));
            ++b;
        } else {
            const PairState& p = previous[a++];
            PairState& c = current[b];
            if (p.zone != c.zone) {
                // A trigger turned solid (or back): the old kind of pair ends, the new one begins.
                if (p.zone && p.entered)
                    exits.push_back({p.a, p.b});
                enters.push_back(static_cast<uint32_t>(b));
            } else if (!p.entered) {
                enters.push_back(static_cast<uint32_t>(b));
            } else {
                c.entered = true;
            }
            stays.push_back(static_cast<uint32_t>(b));
            ++b;
        }
    }
    previous.swap(current);
}

Vector3 PhysicsWorld::Impl::VelocityOf(const ColliderEntry& e) {
    if (e.body && e.body->inWorld)
        return FromBt(e.body->body->getLinearVelocity());
    if (const btRigidBody* rb = btRigidBody::upcast(e.object.get()))
        return FromBt(rb->getLinearVelocity());
    return {};
}

namespace {

void CollectBehaviours(SceneObject* object, std::vector<Behaviour*>& out) {
    if (!object)
        return;
    for (const auto& c : object->Components())
        if (auto* b = dynamic_cast<Behaviour*>(c.get()))
            out.push_back(b);
}

bool Receives(const Behaviour& b) {
    return b.IsEffective() && !b.Object().IsDestroyRequested();
}

}  // namespace

void PhysicsWorld::Impl::DeliverZone(ZoneHook hook, SceneObject* colliderObject, SceneObject* bodyObject,
                                     Collider& other) {
    // Hooks may start another delivery (a destroyed collider's exits), so nested ones use their own list.
    std::vector<Behaviour*> local;
    std::vector<Behaviour*>& list = delivering > 1 ? local : receivers;
    list.clear();
    CollectBehaviours(colliderObject, list);
    if (bodyObject != colliderObject)
        CollectBehaviours(bodyObject, list);
    for (size_t i = 0; i < list.size(); ++i) {
        Behaviour* b = list[i];
        if (!Receives(*b))
            continue;
        ++stats.eventsDelivered;
        switch (hook) {
            case ZoneHook::Enter:
                b->GetScene().Guarded(*b, "OnZoneEnter", [&] { b->OnZoneEnter(other); });
                break;
            case ZoneHook::Stay:
                b->GetScene().Guarded(*b, "OnZoneStay", [&] { b->OnZoneStay(other); });
                break;
            case ZoneHook::Exit:
                b->GetScene().Guarded(*b, "OnZoneExit", [&] { b->OnZoneExit(other); });
                break;
        }
    }
}

void PhysicsWorld::Impl::DeliverContact(bool begin, ColliderEntry& self, ColliderEntry& other,
                                        std::span<const ContactPoint> pts) {
    std::vector<Behaviour*>& list = receivers;
    list.clear();
    SceneObject* colliderObject = &self.collider->Object();
    SceneObject* bodyObject = self.body ? &self.body->rb->Object() : nullptr;
    CollectBehaviours(colliderObject, list);
    if (bodyObject != colliderObject)
        CollectBehaviours(bodyObject, list);
    if (list.empty())
        return;
    Contact contact;
    contact.thisCollider = self.collider;
    contact.otherCollider = other.collider;
    contact.otherBody = other.body ? other.body->rb : nullptr;
    contact.relativeVelocity = VelocityOf(other) - VelocityOf(self);
    contact.points = pts;
    for (size_t i = 0; i < list.size(); ++i) {
        Behaviour* b = list[i];
        if (!Receives(*b) || self.gone || other.gone)
            continue;
        ++stats.eventsDelivered;
        if (begin)
            b->GetScene().Guarded(*b, "OnContact", [&] { b->OnContact(contact); });
        else
            b->GetScene().Guarded(*b, "OnContactStay", [&] { b->OnContactStay(contact); });
    }
}

void PhysicsWorld::Impl::DeliverPendingExit(const PendingExit& x) {
    ++delivering;
    Collider* a = x.a.Get();
    Collider* b = x.b.Get();
    if (a && b) {
        DeliverZone(ZoneHook::Exit, &a->Object(), x.bodyA.Get(), *b);
        if ((b = x.b.Get()) && (a = x.a.Get()))
            DeliverZone(ZoneHook::Exit, &b->Object(), x.bodyB.Get(), *a);
    }
    --delivering;
}

void PhysicsWorld::Impl::Deliver() {
    ++delivering;
    // Exits of colliders that left between steps come first, in the order they left.
    for (size_t i = 0; i < pendingExits.size(); ++i) {
        PendingExit x = pendingExits[i];
        DeliverPendingExit(x);
    }
    pendingExits.clear();

    auto sideObjects = [](const ColliderEntry& e, SceneObject*& collider, SceneObject*& body) {
        collider = &e.collider->Object();
        body = e.body ? &e.body->rb->Object() : nullptr;
    };
    SceneObject *ca, *ba, *cb, *bb;
    for (const ExitEvent& x : exits) {
        if (x.a->gone || x.b->gone)
            continue;
        sideObjects(*x.a, ca, ba);
        sideObjects(*x.b, cb, bb);
        DeliverZone(ZoneHook::Exit, ca, ba, *x.b->collider);
        if (!x.a->gone && !x.b->gone)
            DeliverZone(ZoneHook::Exit, cb, bb, *x.a->collider);
    }
    for (int pass = 0; pass < 2; ++pass) {
        bool begin = pass == 0;
        const std::vector<uint32_t>& list = begin ? enters : stays;
        for (uint32_t index : list) {
            PairState& p = previous[index];
            if (p.dead || p.a->gone || p.b->gone)
                continue;
            if (begin)
                p.entered = true;  // from here on an exit is owed, even if a hook ends the pair
            if (p.zone) {
                ZoneHook hook = begin ? ZoneHook::Enter : ZoneHook::Stay;
                sideObjects(*p.a, ca, ba);
                sideObjects(*p.b, cb, bb);
                DeliverZone(hook, ca, ba, *p.b->collider);
                if (!p.dead && !p.a->gone && !p.b->gone)
                    DeliverZone(hook, cb, bb, *p.a->collider);
            } else {
                std::span<const ContactPoint> pts(points.data() + p.pointBegin, p.pointCount);
                DeliverContact(begin, *p.a, *p.b, pts);
                if (p.dead || p.a->gone || p.b->gone)
                    continue;
                flipped.assign(pts.begin(), pts.end());
                for (ContactPoint& cp : flipped) cp.normal = -cp.normal;
                DeliverContact(begin, *p.b, *p.a, flipped);
            }
        }
    }
    --delivering;
    if (delivering == 0)
        FreeGraves();
}

// ------------------------------------------------------------------------------------------------
// Queries

bool PhysicsWorld::Impl::Raycast(Vector3 origin, Vector3 direction, float maxDistance, RaycastHit& hit,
                                 uint32_t mask, QueryTriggers triggers) {
    float length = direction.Magnitude();
    bool finite = std::isfinite(origin.x) && std::isfinite(origin.y) && std::isfinite(origin.z) &&
                  std::isfinite(length);
    if (!finite || length < 1e-6f || !(maxDistance > 0)) {
        log::Warning(
            "[PhysicsWorld::Raycast] needs a finite origin, a non-zero direction and a positive distance");
        return false;
    }
    if (!stepping)
        Flush();
    float distance = std::min(maxDistance, 1.0e6f);
    btVector3 from = physics_detail::ToBt(origin);
    btVector3 to = physics_detail::ToBt(origin + direction / length * distance);

    struct Callback : btCollisionWorld::ClosestRayResultCallback {
        Callback(const btVector3& f, const btVector3& t) : ClosestRayResultCallback(f, t) {}
        uint32_t mask = AllLayers;
        bool hitTriggers = false;
        int childIndex = -1;
        bool needsCollision(btBroadphaseProxy* proxy) const override {
            const Owner* o = OwnerOf(static_cast<const btCollisionObject*>(proxy->m_clientObject));
            if (!o || !(LayerBit(o->layer) & mask))
                return false;
            return hitTriggers || !o->trigger;
        }
        btScalar addSingleResult(btCollisionWorld::LocalRayResult& result, bool normalInWorldSpace) override {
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
    ColliderEntry* e = Resolve(cb.m_collisionObject, cb.childIndex);
    if (!e)
        return false;
    hit.point = FromBt(cb.m_hitPointWorld);
    hit.normal = FromBt(cb.m_hitNormalWorld).Normalized();
    hit.distance = static_cast<float>(cb.m_closestHitFraction) * distance;
    hit.collider = e->collider;
    hit.body = e->body ? e->body->rb : nullptr;
    return true;
}

}  // namespace platform
