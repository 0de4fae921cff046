// The physics world's per-step sync: transforms and fields into the library, and poses back.

#include "physics/world_internal.h"
#include "platform/log.h"

namespace platform {

using namespace physics_detail;
using namespace world_detail;
using Access = PhysicsWorldAccess;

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
            if (stamp != e.stamp && LineageChanged(e) && DesiredBody(e) != &b) {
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

        uint64_t stamp = t.WorldVersion();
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
        uint64_t stamp = t.WorldVersion();
        ShapeKey key = FieldKey(e);
        key.scale = e.key.scale;
        Pose pose;
        bool moved = stamp != e.stamp;
        if (moved && LineageChanged(e) && DesiredBody(e) != e.body) {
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
            b.stamp = b.rb->GetTransform().WorldVersion();
    }
}

}  // namespace platform
