// The physics world's placement: giving colliders and bodies their library objects.
#include <BulletCollision/CollisionShapes/btTriangleIndexVertexArray.h>

#include "physics/world_internal.h"
#include "platform/log.h"

namespace platform {

using namespace physics_detail;
using namespace world_detail;
using Access = PhysicsWorldAccess;

// Turns collider and body entries into Bullet objects and keeps the two in line. Flush drives the
// work in a fixed order: colliders under the wrong body are unplaced, unplaced ones are placed,
// dirty bodies are rebuilt, and vehicles come last. Place builds a shape and either hands it to a
// body's compound or gives it a collision object of its own. Collider entries own the shapes while
// compounds merely point at them, so a compound must be replaced before one of its shapes is
// freed.
BodyEntry* PhysicsWorld::Impl::DesiredBody(const ColliderEntry& e) const {
    Rigidbody* rb = NearestBody(e.collider->Object());
    // A body that has not joined this world counts as no body, so the collider is placed by
    // itself.
    if (!rb || Access::World(*rb) != &self)
        return nullptr;
    return Access::Entry(*rb);
}

// Builds the shape with the scale baked into its dimensions, so a new scale needs a new shape. On
// failure it logs, returns false and leaves the shape null. Range checks are written as negated
// comparisons because a comparison with NaN is false, which makes NaN fail them too.
bool PhysicsWorld::Impl::BuildShape(ColliderEntry& e, Vector3 scale) {
    const Collider& c = *e.collider;
    const std::string& name = c.Object().Name();
    // The shape goes before the mesh array it reads from.
    e.shape.reset();
    e.meshArray.reset();
    switch (e.kind) {
        case ShapeKind::Box: {
            // Taking absolute values lets a mirrored scale work: size (2, 1, 4) with scale (1, -2,
            // 1) gives half extents (1, 1, 2). The limit applies to the half extent, which is why
            // the message prints twice its value.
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
            // A smallest half extent of 0.05 gets a margin of 0.01.
            if (smallest < 0.2f)
                box->setMargin(smallest * 0.2f);
            e.shape = std::move(box);
            return true;
        }
        case ShapeKind::Sphere: {
            // A sphere cannot be stretched, so the largest scale axis wins: radius 0.5 with scale
            // (1, 2, 1) becomes 1.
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
                // Changes just the local copy; the component keeps its bad value.
                dir = 1;
            }
            Vector3 s = Abs(scale);
            float axis = dir == 0 ? s.x : dir == 1 ? s.y : s.z;
            // Height follows the scale along the capsule's axis, radius the larger of the two
            // scales across it. For direction 1 and scale (2, 3, 1), radius 0.5 becomes 1 and
            // height 2 becomes 6.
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
            // The height field includes both round caps, but the library wants just the cylinder
            // between them: radius 1 and height 6 leave 4. A height below twice the radius gives
            // 0, which is a sphere.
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
            // Indices are checked before anything is copied, because the library reads vertices
            // through them without a bounds check.
            for (int index : m.triangles)
                if (index < 0 || static_cast<size_t>(index) >= m.vertices.size()) {
                    log::Error(
                        "[MeshCollider] '{0}' has the index {1} outside its {2} vertices; it does not "
                        "collide",
                        name, index, m.vertices.size());
                    return false;
                }
            // The library's vertex array stores pointers into these two buffers rather than
            // copies, so they must not be resized or changed while the shape exists.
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
                        "does not collide",
                        name, MaxShapeExtent);
                    return false;
                }
                e.meshVertices.insert(e.meshVertices.end(), {p.x, p.y, p.z});
            }
            e.meshIndices = m.triangles;
            // The strides are in bytes from one triangle or vertex to the next, three tightly
            // packed values each.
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

// Gives an unplaced collider its place. A solid under a body becomes a child of that body's
// compound, while a trigger or a solid without a body gets its own object in the world. A collider
// that cannot be built stays unplaced, with its key still recorded.
void PhysicsWorld::Impl::Place(ColliderEntry& e) {
    Collider& c = *e.collider;
    Transform& t = c.GetTransform();
    BodyEntry* b = DesiredBody(e);
    e.lineage = LineageStamp(t);
    Pose pose = WorldPose(t);
    ShapeKey key = FieldKey(e);
    key.scale = pose.scale;

    bool child = b && !c.isTrigger;
    // A kinematic body may carry a mesh. For other bodies the flag does more than limit the log to
    // one message: Flush also passes over entries that have it set.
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
        // Flush skips entries with this flag, so a bad shape is not rebuilt and logged again on
        // each pass.
        e.invalidShape = true;
        e.key = key;
        return;
    }
    e.invalidShape = false;
    e.key = key;

    if (child) {
        e.body = b;
        b->solids.push_back(&e);
        // Only marks the body. Flush rebuilds after all colliders are placed, so five solids
        // joining one body cost one rebuild, which also sets their child indices.
        b->dirty = true;
        e.placed = true;
        e.stamp = ChainStamp(t, &b->rb->GetTransform());
        return;
    }

    e.owner = Owner{};
    e.owner.layer = c.Object().Layer();
    e.owner.trigger = c.isTrigger;
    // The library object will point at this owner record. The entry is allocated on its own, so
    // its address holds even when its slot in the collider list changes.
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
        // A trigger under a body has to follow it, so it is kinematic rather than static.
        if (b || e.moving) {
            SetKinematicFlags(*o);
            e.owner.motion = Motion::Kinematic;
        }
        o->setUserPointer(&e.owner);
        // With all bits set in group and mask, those two values alone rule out no pair.
        world.addCollisionObject(o.get(), -1, -1);
        e.object = std::move(o);
    } else {
        auto motion = std::make_unique<btDefaultMotionState>(xf);
        // Mass 0 makes the body static, so no inertia is needed.
        btRigidBody::btRigidBodyConstructionInfo info(0, motion.get(), e.shape.get());
        auto rbody = std::make_unique<btRigidBody>(info);
        rbody->setUserPointer(&e.owner);
        e.owner.motion = Motion::Static;
        // The flags must be set before the body is added, because the library sorts static bodies
        // from the others at that moment.
        if (e.moving) {
            SetKinematicFlags(*rbody);
            e.owner.motion = Motion::Kinematic;
        }
        world.addRigidBody(rbody.get(), -1, -1);
        e.motion = std::move(motion);
        e.object = std::move(rbody);
    }
    world.updateSingleAabb(e.object.get());
    // A solid with a body has already returned above, so this is a trigger. The body lists it but
    // does not put it in the compound.
    if (b)
        b->triggers.push_back(&e);
    e.body = b;
    e.placed = true;
    e.stamp = t.WorldVersion();
}

// Takes a collider out of the world and frees its shape, leaving the entry ready for the next
// Flush. The object leaves the world before it is freed, and the shape is freed last because the
// object or the body's compound still uses it until then.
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

// The library puts a body's origin at its centre of mass. An unrotated body at (0, 5, 0) with
// scale 2 and centre of mass (0, -0.5, 0) therefore gets its frame at (0, 4, 0).
btTransform PhysicsWorld::Impl::BodyFrame(const BodyEntry& b, const Pose& pose) const {
    Vector3 com = Vector3::Scale(pose.scale, b.rb->centerOfMass);
    return ToBt(pose.position + pose.rotation * com, pose.rotation);
}

// Gives the body a new compound made from its current solids. The library body itself is created
// once and kept, so a dynamic body carries its velocity through later rebuilds.
void PhysicsWorld::Impl::RebuildBody(BodyEntry& b) {
    Rigidbody& rb = *b.rb;
    Transform& t = rb.GetTransform();
    Pose pose = WorldPose(t);
    bool firstTime = !b.body;
    if (!b.body) {
        b.emptyShape = std::make_unique<btEmptyShape>();
        // The mass of 1 is a placeholder until ApplyBodyParams sets the real one.
        btRigidBody::btRigidBodyConstructionInfo info(1, nullptr, b.emptyShape.get());
        b.body = std::make_unique<btRigidBody>(info);
    }
    // Taken out while shape and mass change, since adding it back makes the library register it
    // afresh with its new bounds and flags.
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
        // Children are placed relative to the centre of mass: with an unrotated frame at (0, 4,
        // 0), a collider centred at (0, 5, 0) sits at (0, 1, 0).
        compound->addChildShape(inverse * placed, e.shape.get());
        // Children are added in the order of the solids list, so the child index equals the
        // position there.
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
    // Comes after the shape, transform and owner are set: it computes inertia from the shape,
    // copies the transform for kinematic bodies, and writes the owner's motion, which a later
    // reset would lose.
    ApplyBodyParams(b);
    // Stored velocities count only when the library body is new; afterwards the library's own
    // values are the current ones.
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
    // Forces the body awake, so that it reacts to its new shape or mass even if it was asleep.
    b.body->activate(true);
    b.dirty = false;
    b.stamp = t.WorldVersion();
}

// Copies the component's fields to the library body and records them in the entry. The shape must
// already be set. It handles switching between kinematic and dynamic in both directions, so each
// branch also undoes what the other one set.
void PhysicsWorld::Impl::ApplyBodyParams(BodyEntry& b) {
    Rigidbody& rb = *b.rb;
    btRigidBody& body = *b.body;
    float mass = rb.mass;
    if (!(mass > 0) || !std::isfinite(mass)) {
        // The entry keeps the raw field, not the substitute, so a mass left at zero does not warn
        // again on each rebuild.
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
        // The library scales velocity by (1 - d) to the power dt, so this d yields exactly
        // exp(-rate * dt). A rate of 1 gives about 0.632; a negative or non-finite rate gives no
        // damping.
        return rate > 0 && std::isfinite(rate) ? 1.0f - std::exp(-rate) : 0.0f;
    };
    body.setDamping(fraction(rb.drag), fraction(rb.angularDrag));

    if (rb.isKinematic) {
        SetKinematicFlags(body);
        body.setMassProps(0, btVector3(0, 0, 0));
        if (!b.motion)
            b.motion = std::make_unique<btDefaultMotionState>();
        // The library reads a kinematic body's pose from its motion state, so that must start at
        // the current transform or the body would jump.
        b.motion->setWorldTransform(body.getWorldTransform());
        body.setMotionState(b.motion.get());
        body.setLinearVelocity(btVector3(0, 0, 0));
        body.setAngularVelocity(btVector3(0, 0, 0));
        b.owner.motion = Motion::Kinematic;
    } else {
        body.setCollisionFlags(body.getCollisionFlags() & ~(btCollisionObject::CF_KINEMATIC_OBJECT |
                                                            btCollisionObject::CF_STATIC_OBJECT));
        // A body that was kinematic may sleep again, but a chassis with a vehicle keeps this
        // state, since a sleeping one would not respond to its wheels.
        if (body.getActivationState() == DISABLE_DEACTIVATION && !b.vehicle)
            body.forceActivationState(ACTIVE_TAG);
        body.setMotionState(nullptr);
        btVector3 inertia(0, 0, 0);
        // The empty shape has no inertia to offer, and zero would stop the body from turning, so
        // it gets 0.1 per kilogram on each axis: 10 kg gives 1.
        if (b.solids.empty())
            inertia = btVector3(0.1f, 0.1f, 0.1f) * mass;
        else
            body.getCollisionShape()->calculateLocalInertia(mass, inertia);
        body.setMassProps(mass, inertia);
        body.updateInertiaTensor();
        // Adding a body gives it the world's gravity unless this flag is set, so zeroing gravity
        // alone would not survive the add in RebuildBody.
        body.setFlags(rb.useGravity ? body.getFlags() & ~BT_DISABLE_WORLD_GRAVITY
                                    : body.getFlags() | BT_DISABLE_WORLD_GRAVITY);
        body.setGravity(rb.useGravity ? physics_detail::ToBt(settings.gravity) : btVector3(0, 0, 0));
        b.owner.motion = Motion::Dynamic;
    }
}

// Brings the library world up to date with joins, leaves and changes; Step calls it before
// anything else. Each pass feeds the next: unplacing raises anyUnplaced, and placing marks bodies
// dirty.
void PhysicsWorld::Impl::Flush() {
    if (structureDirty) {
        structureDirty = false;
        // A body that joined takes over the colliders below it; one that left hands them on.
        for (size_t i = 0; i < colliders.size(); ++i) {
            ColliderEntry& e = *colliders[i];
            // Entries that are not placed are skipped here because Place looks up their body
            // anyway.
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
    // Runs last so that dirty bodies already have their new shape and mass when a vehicle is built
    // on them.
    if (anyVehiclePending) {
        anyVehiclePending = false;
        // A controller still without a body waits for the next body to join.
        for (auto& v : vehicles)
            if (!v->vehicle)
                BuildVehicle(*this, *v);
    }
}

}  // namespace platform
