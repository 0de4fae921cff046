// The physics world's events: contact and zone pairs gathered after the step, de-duplicated and
// delivered to the behaviours.

#include "physics/world_internal.h"
#include "platform/log.h"

namespace platform {

using namespace physics_detail;
using namespace world_detail;
using Access = PhysicsWorldAccess;

// Turns the library's contact manifolds into hook calls in two stages that share the Impl event
// buffers. Gather resolves touching points to pairs of colliders, sorts and groups them by pair
// key, and merges the result with the last step's pairs into exits, enters and stays. Deliver then
// calls the behaviours on both sides of each pair; it relies on Gather having run, because enters
// and stays hold indices into previous as Gather left it. Hooks can remove colliders in the middle
// of a delivery, so both sides are checked again between calls, and a depth counter holds back the
// freeing of departed entries.
ColliderEntry* PhysicsWorld::Impl::Resolve(const btCollisionObject* object, int index) {
    Owner* o = OwnerOf(object);
    if (!o)
        return nullptr;
    if (o->single)
        return o->single;
    BodyEntry* b = o->body;
    if (!b || b->solids.empty())
        return nullptr;
    // With a lone solid the reported index does not matter; with several it is the child's
    // position in solids, and one outside that range resolves to nothing.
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
        // A positive distance is a gap and a negative one a penetration, so a zone counts only
        // once the shapes touch, while solid pairs are measured against ContactSlop.
        btScalar threshold = zone ? btScalar(0) : ContactSlop;
        for (int j = 0; j < n; ++j) {
            const btManifoldPoint& pt = manifold->getContactPoint(j);
            if (pt.getDistance() > threshold)
                continue;
            ColliderEntry* e0 = Resolve(manifold->getBody0(), pt.m_index0);
            ColliderEntry* e1 = Resolve(manifold->getBody1(), pt.m_index1);
            if (!e0 || !e1 || e0 == e1)
                continue;
            // The lower id becomes a, so a pair gets the same key whichever body the library lists
            // first. If e0 has id 7 and e1 has id 3, the sides swap and the normal is negated, so
            // that it still points toward a.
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
    // std::sort is not stable, so the sequence number breaks ties and keeps a pair's points in the
    // order the manifolds gave them.
    std::sort(raw.begin(), raw.end(), [](const RawPoint& x, const RawPoint& y) {
        return x.key != y.key ? x.key < y.key : x.sequence < y.sequence;
    });

    current.clear();
    points.clear();
    for (size_t i = 0; i < raw.size();) {
        size_t j = i;
        // One PairState covers a run of equal keys. With 5 points already stored, a solid pair of
        // 3 raw points gets pointBegin 5 and pointCount 3.
        PairState p{
            raw[i].key, raw[i].a, raw[i].b, raw[i].zone, false, false, static_cast<uint32_t>(points.size()),
            0};
        for (; j < raw.size() && raw[j].key == raw[i].key; ++j) {
            p.zone = p.zone || raw[j].zone;
            if (!p.zone)
                points.push_back(raw[j].point);
        }
        // A single zone point makes the whole pair a zone, and zones carry no points, so those
        // stored before it turned up are cut off again.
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
    // Merges two sorted lists. With previous keys 3, 7 and current keys 3, 5, key 3 continues, 5
    // is new, and 7 has ended.
    while (a < previous.size() || b < current.size()) {
        // Dropped before its key is compared, so a dead pair yields no exit here.
        if (a < previous.size() && previous[a].dead) {
            ++a;
            continue;
        }
        // The end tests come first so that neither index reads past its vector; the loop condition
        // guarantees that one side still has a pair.
        bool takePrev = b == current.size() || (a < previous.size() && previous[a].key < current[b].key);
        bool takeCur = a == previous.size() || (b < current.size() && current[b].key < previous[a].key);
        if (takePrev) {
            const PairState& p = previous[a++];
            // Solid pairs end without an event; a zone is owed an exit only if its enter went out.
            if (p.zone && p.entered)
                exits.push_back({p.a, p.b});
        } else if (takeCur) {
            // A new pair goes on both lists and so gets its begin and its first stay from the same
            // delivery.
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
                // The begin never went out for this pair, so it is queued again.
                enters.push_back(static_cast<uint32_t>(b));
            } else {
                c.entered = true;
            }
            stays.push_back(static_cast<uint32_t>(b));
            ++b;
        }
    }
    // The indices in enters and stays now refer to previous, where Deliver sets entered for the
    // next Gather to compare. The old storage is kept in current for reuse.
    previous.swap(current);
}

// Uses the body's velocity for solids and triggers that belong to a body in the world, then that
// of the collider's own rigid body; an object that is no rigid body counts as still. Spin is left
// out.
Vector3 PhysicsWorld::Impl::VelocityOf(const ColliderEntry& e) {
    if (e.body && e.body->inWorld)
        return FromBt(e.body->body->getLinearVelocity());
    if (const btRigidBody* rb = btRigidBody::upcast(e.object.get()))
        return FromBt(rb->getLinearVelocity());
    return {};
}

namespace {

// Appends without clearing, so that the collider's and the body's behaviours can share one list,
// in that order.
void CollectBehaviours(SceneObject* object, std::vector<Behaviour*>& out) {
    if (!object)
        return;
    for (const auto& c : object->Components())
        if (Behaviour* b = c->AsBehaviour())
            out.push_back(b);
}

// Asked right before each hook, because an earlier hook in the same list may have disabled the
// behaviour or requested its object's destruction.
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
    // A collider on the body's own object would otherwise have its behaviours called twice. A null
    // body adds nothing.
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
    // Nested zone deliveries fill a list of their own, so this one stays intact while the hooks
    // below run.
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
    // Velocity of the other side as seen from this one: self at (10, 0, 0) and other at (4, 0, 0)
    // give (-6, 0, 0).
    contact.relativeVelocity = VelocityOf(other) - VelocityOf(self);
    contact.points = pts;
    for (size_t i = 0; i < list.size(); ++i) {
        Behaviour* b = list[i];
        // Any hook may make either collider leave, which ends the contact for the behaviours still
        // in the list.
        if (!Receives(*b) || self.gone || other.gone)
            continue;
        ++stats.eventsDelivered;
        if (begin)
            b->GetScene().Guarded(*b, "OnContact", [&] { b->OnContact(contact); });
        else
            b->GetScene().Guarded(*b, "OnContactStay", [&] { b->OnContactStay(contact); });
    }
}

// Works on handles, since the colliders may have been destroyed since the exit was queued; if
// either is gone, neither side is told.
void PhysicsWorld::Impl::DeliverPendingExit(const PendingExit& x) {
    ++delivering;
    Collider* a = x.a.Get();
    Collider* b = x.b.Get();
    if (a && b) {
        DeliverZone(ZoneHook::Exit, &a->Object(), x.bodyA.Get(), *b);
        // Both handles are looked up again because the first side's hooks may have destroyed
        // either collider.
        if ((b = x.b.Get()) && (a = x.a.Get()))
            DeliverZone(ZoneHook::Exit, &b->Object(), x.bodyB.Get(), *a);
    }
    --delivering;
}

void PhysicsWorld::Impl::Deliver() {
    ++delivering;
    // Exits of colliders that left between steps come first, in the order they left.
    for (size_t i = 0; i < pendingExits.size(); ++i) {
        // Copied, and looped by index, because a hook may queue further exits and make the vector
        // reallocate.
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
    // All begins go out before the first stay, across all pairs.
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
                // Normals point toward a, so side b gets a negated copy and both sides see them
                // point toward themselves. The stored points stay unchanged because the stay pass
                // reads them again.
                flipped.assign(pts.begin(), pts.end());
                for (ContactPoint& cp : flipped) cp.normal = -cp.normal;
                DeliverContact(begin, *p.b, *p.a, flipped);
            }
        }
    }
    --delivering;
    // Only the outermost delivery may free departed entries; an outer one still holds pointers to
    // them.
    if (delivering == 0)
        FreeGraves();
}

}  // namespace platform
