// The physics world's membership: colliders, bodies and vehicles joining and leaving it.

#include "physics/world_internal.h"
#include "platform/log.h"

namespace platform {

using namespace physics_detail;
using namespace world_detail;
using Access = PhysicsWorldAccess;

// Keeps the physics world's lists of colliders, bodies and vehicles as components join and leave.
// Joining makes an entry, links component and entry to each other and raises a flag; the library
// objects are made later, when Flush acts on those flags. Leaving undoes this in order: exits are
// queued and library objects dropped while the links still hold, then the links are cleared and
// the entry removed. While events are being delivered, collider and body entries that leave go to
// graves instead of being freed, so that code up the call stack can still hold pointers to them.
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
    // The entry remembers its own slot so that Leave can remove it without a search; whatever
    // moves an entry within the list must update this.
    e->listIndex = colliders.size();
    Access::Entry(c) = e.get();
    Access::World(c) = &self;
    colliders.push_back(std::move(e));
    anyUnplaced = true;
}

// Ends the pairs that involve this entry. Only zone pairs whose enter was recorded owe an exit;
// the others just die. Marking a pair dead keeps a second call from queuing its exit twice.
void PhysicsWorld::Impl::QueueExits(ColliderEntry& e) {
    for (PairState& p : previous) {
        // The dead test comes first because a dead pair may still name an entry that has since
        // been freed.
        if (p.dead || (p.a != &e && p.b != &e))
            continue;
        p.dead = true;
        if (!p.zone || !p.entered || !p.a->collider || !p.b->collider)
            continue;
        // The exit holds handles to the components and body objects, not entry pointers, because
        // it can outlive the entries.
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

// Outside delivery the entry is freed when the parameter goes out of scope.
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
    // Must run before Unplace, which clears the entry's body, as the queued exit names that body's
    // object.
    QueueExits(*e);
    Unplace(*e);
    e->gone = true;
    Access::Entry(c) = nullptr;
    Access::World(c) = nullptr;
    size_t i = e->listIndex;
    std::unique_ptr<ColliderEntry> owned = std::move(colliders[i]);
    // The last entry fills the hole: with five colliders, removing slot 1 moves slot 4 there. When
    // the leaver is itself last, this must be skipped, because its slot is already null and
    // writing listIndex would dereference it.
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
        // Taken out of the list before delivery, since a hook that queues another exit can
        // reallocate the vector. The index stays put because the next exit has slid into this
        // slot.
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
    // Makes the next Flush check which body each placed collider belongs to; the other flag gives
    // controllers still waiting for a body another try.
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
        // Saved on the component so that RebuildBody can restore the motion if this body joins a
        // world again.
        Access::StoredVelocity(rb) = FromBt(b->body->getLinearVelocity());
        Access::StoredAngularVelocity(rb) = FromBt(b->body->getAngularVelocity());
        // The body leaves the world before its colliders are unplaced, because its compound still
        // points at the shapes they free.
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
    // Clears the body's pointer back to this entry, which is freed below; otherwise the body's own
    // Leave would follow it.
    if (e->body)
        e->body->vehicle = nullptr;
    Access::Entry(v) = nullptr;
    Access::World(v) = nullptr;
    std::erase_if(vehicles, [&](const std::unique_ptr<VehicleEntry>& p) { return p.get() == e; });
}

}  // namespace platform
