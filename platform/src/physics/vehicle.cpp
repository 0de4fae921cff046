// The wheeled-vehicle controller on top of the library's raycast vehicle.
#include <algorithm>
#include <cmath>

#include "physics/internal.h"
#include "platform/log.h"

namespace platform {

using namespace physics_detail;
using Access = PhysicsWorldAccess;

namespace {

// Below this forward speed (m/s) a car counts as standing: the foot brake turns into reverse.
constexpr float StandstillSpeed = 0.5f;
// The engine's pull fades out over the last few per cent below the top speed, so the car settles on it.
constexpr float TopSpeedFade = 0.03f;

// Limits v to [lo, hi]. NaN and infinity both give 0, so a broken input counts as released: an
// infinite throttle becomes 0, not 1.
float Clamped(float v, float lo, float hi) {
    return std::isfinite(v) ? std::clamp(v, lo, hi) : 0.0f;
}

// Copies the fields that are baked into the wheels when the vehicle is built. The raw values are
// kept, before BuildVehicle corrects them: a radius of 0 is built as 0.35 but stored as 0, so the
// comparison in ApplyVehicleInput still matches and does not rebuild on each step.
VehicleGeometry GeometryOf(const VehicleController& c, Vector3 com) {
    VehicleGeometry g;
    g.wheelPositions = c.wheelPositions;
    g.steeredWheels = c.steeredWheels;
    g.wheelRadius = c.wheelRadius;
    g.restLength = c.suspensionRestLength;
    g.travel = c.suspensionTravel;
    g.com = com;
    return g;
}

// Steered wheels come first in the list and count as the front. With 4 wheels and 2 steered, front
// drive means wheels 0 and 1, rear drive 2 and 3. If no wheel is steered, or all are, there is no
// front or rear to choose and every wheel is driven.
bool IsDriven(const VehicleController& c, int wheel, int wheels) {
    int steered = std::clamp(c.steeredWheels, 0, wheels);
    switch (c.driveType) {
        case DriveType::FrontWheelDrive:
            return steered == 0 || wheel < steered;
        case DriveType::RearWheelDrive:
            return steered == wheels || wheel >= steered;
        case DriveType::FourWheelDrive:
            return true;
    }
    // Reached only when driveType holds a value outside its enumerators; the car then drives on
    // all wheels.
    return true;
}

}  // namespace

namespace physics_detail {

// Decides what a wheel may stand on. The car's own body, objects without contact response and
// other objects owned by the same body are passed over, or the suspension would push against the
// car itself. The layer matrix has the last word, so a wheel ignores what its body's layer
// ignores.
bool VehicleRaycaster::Wanted(const btCollisionObject* object) const {
    if (object == self->body.get() || !object->hasContactResponse())
        return false;
    const auto* o = static_cast<const Owner*>(object->getUserPointer());
    if (!o || o->body == self)
        return false;
    return layers->Collides(self->owner.layer, o->layer);
}

// Collects the wanted objects in a cube of half-edge reach around one wheel's ray start, so that
// the other wheels of the same car can reuse the list. It holds raw pointers and is therefore tied
// to the pass in which it was gathered.
void VehicleRaycaster::GatherNear(const btVector3& from) {
    struct Collect : btDbvt::ICollide {
        VehicleRaycaster& caster;
        explicit Collect(VehicleRaycaster& c) : caster(c) {}
        void Process(const btDbvtNode* leaf) override {
            const auto* proxy = static_cast<const btBroadphaseProxy*>(leaf->data);
            const auto* object = static_cast<const btCollisionObject*>(proxy->m_clientObject);
            if (caster.Wanted(object))
                caster.near.push_back(object);
        }
    } collect(*this);
    const btVector3 extent(reach, reach, reach);
    gatheredMin = from - extent;
    gatheredMax = from + extent;
    const btDbvtVolume box = btDbvtVolume::FromMM(gatheredMin, gatheredMax);
    near.clear();
    // Moving objects first, then resting ones: the order in which a world ray test walks the two.
    for (const btDbvt& set : broadphase->m_sets) set.collideTVNoStackAlloc(set.m_root, box, stack, collect);
    // Stamped with the world's pass counter; once the counter changes, castRay discards the list,
    // whose objects may have moved or gone.
    gatheredPass = *pass;
}

// Finds the closest hit for one wheel. A null return tells the library that the wheel hangs in the
// air; otherwise the result carries point, normal and the fraction along the ray.
void* VehicleRaycaster::castRay(const btVector3& from, const btVector3& to,
                                btVehicleRaycasterResult& result) {
    btVector3 rayMin = from, rayMax = from;
    rayMin.setMin(to);
    rayMax.setMax(to);
    // The whole ray must lie in the gathered box, not just its start: a ray that leaves the box
    // could meet objects that were never collected.
    const bool inside = rayMin.x() >= gatheredMin.x() && rayMin.y() >= gatheredMin.y() &&
                        rayMin.z() >= gatheredMin.z() && rayMax.x() <= gatheredMax.x() &&
                        rayMax.y() <= gatheredMax.y() && rayMax.z() <= gatheredMax.z();
    if (gatheredPass != *pass || !inside)
        GatherNear(from);

    btCollisionWorld::ClosestRayResultCallback cb(from, to);
    btTransform fromTrans, toTrans;
    fromTrans.setIdentity();
    fromTrans.setOrigin(from);
    toTrans.setIdentity();
    toTrans.setOrigin(to);
    // The callback keeps the closest fraction so far, so a later object counts only if it is
    // nearer. At fraction 0 nothing can be nearer and the walk ends.
    for (const btCollisionObject* object : near) {
        if (cb.m_closestHitFraction == btScalar(0))
            break;
        const btBroadphaseProxy* proxy = object->getBroadphaseHandle();
        // An object whose box the ray does not reach cannot be hit by it.
        if (!TestAabbAgainstAabb2(rayMin, rayMax, proxy->m_aabbMin, proxy->m_aabbMax))
            continue;
        btCollisionWorld::rayTestSingle(fromTrans, toTrans, const_cast<btCollisionObject*>(object),
                                        object->getCollisionShape(), object->getWorldTransform(), cb);
    }
    if (!cb.hasHit())
        return nullptr;
    result.m_hitPointInWorld = cb.m_hitPointWorld;
    result.m_hitNormalInWorld = cb.m_hitNormalWorld.normalized();
    result.m_distFraction = cb.m_closestHitFraction;
    return const_cast<btCollisionObject*>(cb.m_collisionObject);
}

// Creates the library vehicle for a controller and links it with its body. The checks that can
// refuse come before the entry is linked, so a false return leaves it without a new vehicle.
// Unusable sizes are replaced in local copies; the component's own fields stay as the user set
// them.
bool BuildVehicle(PhysicsWorld::Impl& impl, VehicleEntry& v) {
    VehicleController& c = *v.controller;
    Rigidbody* rb = c.Object().GetComponent<Rigidbody>();
    BodyEntry* b = rb ? Access::Entry(*rb) : nullptr;
    if (!b || !b->inWorld || b->kinematic) {
        // The flag keeps repeated attempts from logging the same message again.
        if (!v.warnedNoBody)
            log::Error(
                "[VehicleController] '{0}' needs a dynamic Rigidbody on its own object; it cannot drive "
                "until "
                "one joins",
                c.Object().Name());
        v.warnedNoBody = true;
        return false;
    }
    // A body has one vehicle slot, and the entry that took it first keeps it until DestroyVehicle
    // clears it.
    if (b->vehicle && b->vehicle != &v) {
        log::Error("[VehicleController] '{0}' has more than one vehicle controller; only the first drives",
                   c.Object().Name());
        return false;
    }
    const std::string& name = c.Object().Name();
    if (c.wheelPositions.empty())
        log::Warning("[VehicleController] '{0}' has no wheels; it cannot drive", name);
    float radius = c.wheelRadius;
    // Written as a negated comparison so that NaN is caught too; the checks on rest length and
    // travel do the same.
    if (!(radius > 0.01f)) {
        log::Warning("[VehicleController] '{0}' has wheel radius {1}; using 0.35 m", name, radius);
        radius = 0.35f;
    }
    float rest = c.suspensionRestLength;
    if (!(rest > 0)) {
        log::Warning("[VehicleController] '{0}' has suspension rest length {1}; using 0.3 m", name, rest);
        rest = 0.3f;
    }
    float travel = c.suspensionTravel;
    // With a rest length of 0.3, a travel of 0.5 becomes 0.3, a travel of -1 becomes 0.01, and NaN
    // becomes the full 0.3.
    if (!(travel > 0) || travel > rest) {
        float fixedTravel = std::clamp(std::isfinite(travel) ? travel : rest, 0.01f, rest);
        log::Warning(
            "[VehicleController] '{0}' has suspension travel {1}; it must lie in (0, rest length]; using {2}",
            name, travel, fixedTravel);
        travel = fixedTravel;
    }

    v.body = b;
    b->vehicle = &v;
    v.raycaster = std::make_unique<VehicleRaycaster>();
    // The raycaster borrows these pointers and reads through them at each cast, so a change in the
    // layer matrix reaches the wheels without a rebuild. The world must outlive it.
    v.raycaster->broadphase = &impl.broadphase;
    v.raycaster->pass = &impl.wheelPasses;
    v.raycaster->self = b;
    v.raycaster->layers = &impl.settings.layers;

    btRaycastVehicle::btVehicleTuning tuning;
    // The library takes travel in centimetres: 0.2 m becomes 20.
    tuning.m_maxSuspensionTravelCm = travel * 100.0f;
    // Used only for the spring force limit below. A 1000 kg car under 9.81 gets 19620 N per wheel,
    // and weaker gravity does not lower that.
    float mass = b->rb->mass > 0 ? b->rb->mass : 1.0f;
    int wheels = static_cast<int>(c.wheelPositions.size());
    // Any one wheel may carry the whole car twice over before the spring gives up.
    tuning.m_maxSuspensionForce = 2.0f * mass * std::max(9.81f, impl.settings.gravity.Magnitude());
    // The vehicle keeps plain pointers to the body and the raycaster, so both must live longer
    // than it does.
    v.vehicle = std::make_unique<btRaycastVehicle>(tuning, b->body.get(), v.raycaster.get());
    // Axis indices for right, up and forward: x, y and z. getForwardVector, which the speed logic
    // relies on, follows from this choice.
    v.vehicle->setCoordinateSystem(0, 1, 2);
    for (int i = 0; i < wheels; ++i) {
        // The library measures from the centre of mass, while wheel positions are given in the
        // object's unscaled local space; hence the scaling first and the shift after it.
        Vector3 centre = Vector3::Scale(c.wheelPositions[static_cast<size_t>(i)], b->scale) - b->comLocal;
        // The spring hangs from a point one rest length above the wheel centre, so at rest length
        // the wheel sits where it was configured: a centre at height 0.3 with rest 0.3 is attached
        // at 0.6.
        Vector3 connection = centre + Vector3::Up() * rest;
        v.vehicle->addWheel(ToBt(connection), btVector3(0, -1, 0), btVector3(-1, 0, 0), rest, radius, tuning,
                            i < c.steeredWheels);
    }
    // Any wheel's ray lies within this distance of any other wheel's ray start.
    float spread = 0;
    for (int i = 0; i < wheels; ++i)
        for (int j = 0; j < wheels; ++j)
            spread = std::max(spread, v.vehicle->getWheelInfo(i).m_chassisConnectionPointCS.distance(
                                          v.vehicle->getWheelInfo(j).m_chassisConnectionPointCS));
    // A suspension ray is rest plus radius long, so with a spread of 2.5, rest 0.3 and radius 0.35
    // the reach is 3.65, the last half metre being slack. One gathering can then serve all wheels.
    v.raycaster->reach = spread + rest + radius + 0.5f;
    v.geometry = GeometryOf(c, b->rb->centerOfMass);
    b->body->forceActivationState(DISABLE_DEACTIVATION);  // input may come at any time
    // Not added to the world as an action: the world updates it just before the library step (see
    // PhysicsWorld::Impl::Step), so that the body's velocity after a step is the one it moved with.
    v.vehicle->resetSuspension();
    return true;
}

// Undoes BuildVehicle and leaves the entry ready for another build. An entry that was never built
// holds only null pointers and passes through unchanged. The vehicle goes before the raycaster it
// points to.
void DestroyVehicle(PhysicsWorld::Impl& impl, VehicleEntry& v) {
    (void)impl;
    v.vehicle.reset();
    v.raycaster.reset();
    if (v.body) {
        v.body->vehicle = nullptr;
        // Lets the body fall asleep again. The forced call is needed because the ordinary setter
        // leaves a body with disabled deactivation as it is.
        if (v.body->body && v.body->inWorld)
            v.body->body->forceActivationState(ACTIVE_TAG);
    }
    v.body = nullptr;
}

// Turns the stored driver input into engine force, brake impulse and steering per wheel for a step
// of dt seconds. The entry must already have a body and a vehicle. Torques become forces through
// the wheel radius and are summed for the car before being shared out.
void ApplyVehicleInput(PhysicsWorld::Impl& impl, VehicleEntry& v, float dt) {
    VehicleController& c = *v.controller;
    BodyEntry& b = *v.body;
    const VehicleGeometry& g = v.geometry;
    bool same = g.wheelPositions == c.wheelPositions && g.steeredWheels == c.steeredWheels &&
                g.wheelRadius == c.wheelRadius && g.restLength == c.suspensionRestLength &&
                g.travel == c.suspensionTravel && g.com == b.rb->centerOfMass;
    // Attachment points, radius and rest length are fixed when a wheel is added, so a change needs
    // a new vehicle. If that fails, no input is applied in this step.
    if (!same) {
        DestroyVehicle(impl, v);
        if (!BuildVehicle(impl, v))
            return;
    }
    btRaycastVehicle& vehicle = *v.vehicle;
    btRigidBody& body = *b.body;
    int wheels = vehicle.getNumWheels();
    if (wheels == 0)
        return;

    // Taken from the built wheel rather than the component, because it is already corrected and
    // can be divided by. All wheels share one radius.
    float radius = vehicle.getWheelInfo(0).m_wheelsRadius;
    // Top speeds are configured in miles per hour but compared with velocities in metres per
    // second; negative settings count as 0.
    float top = std::max(0.0f, c.topSpeed) / VehicleController::MphPerMetrePerSecond;
    float reverseTop = std::max(0.0f, c.reverseTopSpeed) / VehicleController::MphPerMetrePerSecond;
    btVector3 velocity = body.getLinearVelocity();
    float speed = static_cast<float>(velocity.length());
    float forward = static_cast<float>(velocity.dot(vehicle.getForwardVector()));

    float throttle = c.AccelInput();
    // The foot brake is stored in [-1, 0]; from here on a positive number means pressed.
    float brakeInput = -c.FootbrakeInput();
    float hand = c.HandbrakeInput();

    int driven = 0;
    for (int i = 0; i < wheels; ++i) driven += IsDriven(c, i, wheels) ? 1 : 0;
    driven = std::max(driven, 1);

    float driveForce = 0;  // total, newtons, along the car's forward axis
    float brakeForce = 0;  // total over all wheels, newtons
    if (throttle > 0) {
        if (forward < -StandstillSpeed) {
            brakeForce += throttle * c.brakeTorque / radius;  // rolling backwards: stop first
        } else {
            // With a top speed of 50 m/s the fade band is 1.5 m/s wide: full pull up to 48.5, half
            // at 49.25, none from 50 on. The small minimum keeps the division defined when the top
            // speed is 0.
            float fade = std::clamp((top - forward) / std::max(top * TopSpeedFade, 1e-3f), 0.0f, 1.0f);
            driveForce += throttle * c.engineTorque / radius * fade;
        }
    }
    if (brakeInput > 0) {
        // Above 0.5 m/s forward the pedal brakes; below that it drives backwards, unless the
        // handbrake is held. Reverse fades like the forward pull: with a limit of 10 m/s, half the
        // force is left at 9.85.
        if (forward > StandstillSpeed) {
            brakeForce += brakeInput * c.brakeTorque / radius;
        } else if (hand <= 0) {
            // At a standstill or already rolling back the foot brake reverses, so a stuck car backs out.
            float fade =
                std::clamp((reverseTop + forward) / std::max(reverseTop * TopSpeedFade, 1e-3f), 0.0f, 1.0f);
            driveForce -= brakeInput * c.reverseTorque / radius * fade;
        }
    }

    // Steering narrows with speed so that full lock at top speed turns without tipping the car.
    float speedShare = top > 0 ? std::clamp(std::fabs(forward) / top, 0.0f, 1.0f) : 0.0f;
    // Linear between the two angles: 30 degrees at rest and 10 at top speed give 20 at half speed.
    // Reversing narrows the steering as well, since the share uses the absolute speed.
    float angle = c.maxSteerAngle + (c.steerAngleAtTopSpeed - c.maxSteerAngle) * speedShare;
    float steer = c.SteeringInput() * angle * Deg2Rad;

    for (int i = 0; i < wheels; ++i) {
        btWheelInfo& w = vehicle.getWheelInfo(i);
        // Written on each step, so tuning these fields at run time works without rebuilding the
        // vehicle.
        w.m_suspensionStiffness = c.suspensionStiffness;
        w.m_wheelsDampingCompression = c.suspensionDamping;
        w.m_wheelsDampingRelaxation = c.suspensionRelaxation;
        w.m_frictionSlip = c.frictionSlip;
        w.m_rollInfluence = c.rollInfluence;

        // The handbrake acts on the last two wheels of the list, each taking half of its force; a
        // one-wheeled vehicle takes it whole.
        bool rear = i >= wheels - 2;
        float brake = brakeForce / static_cast<float>(wheels);
        if (rear && hand > 0)
            brake += hand * c.handbrakeTorque / radius / static_cast<float>(std::min(2, wheels));
        float engine = IsDriven(c, i, wheels) ? driveForce / static_cast<float>(driven) : 0.0f;
        // The library applies either the engine or the brake on a wheel; the brake wins.
        if (brake > 0)
            engine = 0;
        vehicle.applyEngineForce(engine, i);
        vehicle.setBrake(brake * dt, i);  // the library's brake is the impulse allowed per step
        vehicle.setSteeringValue(i < c.steeredWheels ? steer : 0.0f, i);
    }

    // Never faster than the configured limits on the ground (downhill, pushed by another car).
    int grounded = 0;
    // These flags come from the vehicle's last update, not from the step about to run. A car in
    // the air is not slowed, so jumps and falls keep their speed.
    for (int i = 0; i < wheels; ++i) grounded += vehicle.getWheelInfo(i).m_raycastInfo.m_isInContact ? 1 : 0;
    // The entire velocity is scaled, which keeps its direction: 55 m/s against a limit of 50 is
    // multiplied by 0.909. A limit of 0 is skipped and does not freeze the car.
    float limit = forward >= 0 ? top : reverseTop;
    if (grounded > 0 && speed > limit && limit > 0)
        body.setLinearVelocity(velocity * (limit / speed));
}

}  // namespace physics_detail

// ------------------------------------------------------------------------------------------------
// VehicleController

void VehicleController::OnEnabled() {
    // In a scene without a physics world nothing happens here; PhysicsWorld::Attach picks up
    // effective controllers later.
    if (PhysicsWorld* w = GetScene().Physics())
        Access::Of(*w).Join(*this);
}

// A world that has been detached has already cleared its link to the controller, so there is
// nothing left to leave.
void VehicleController::OnDisabled() {
    if (world_)
        Access::Of(*world_).Leave(*this);
}

void VehicleController::OnRemoved() {
    if (world_)
        Access::Of(*world_).Leave(*this);
}

// The values are held until the next call, so the car keeps driving on the last input. Foot brake
// input is negative: -0.7 is a firm press, while 0.7 is clamped to 0.
void VehicleController::Move(float steering, float accel, float footbrake, float handbrake) {
    steering_ = Clamped(steering, -1, 1);
    accel_ = Clamped(accel, 0, 1);
    footbrake_ = Clamped(footbrake, -1, 0);
    handbrake_ = Clamped(handbrake, 0, 1);
}

// Miles per hour and unsigned, with sideways and falling motion included. ForwardSpeed differs in
// both respects: metres per second, negative in reverse.
float VehicleController::CurrentSpeed() const {
    const Rigidbody* rb = GetComponent<Rigidbody>();
    return rb ? rb->Velocity().Magnitude() * MphPerMetrePerSecond : 0.0f;
}

float VehicleController::ForwardSpeed() const {
    const Rigidbody* rb = GetComponent<Rigidbody>();
    return rb ? Vector3::Dot(rb->Velocity(), GetTransform().Forward()) : 0.0f;
}

// Wheel 0 stands for all steered wheels, which come first and share one angle. The value is the
// one last applied, in degrees, not the current input.
float VehicleController::SteerAngle() const {
    if (entry_ && entry_->vehicle && entry_->vehicle->getNumWheels() > 0 && steeredWheels > 0)
        return static_cast<float>(entry_->vehicle->getSteeringValue(0)) * Rad2Deg;
    return 0.0f;
}

// Counts the configured positions; the built vehicle may have a different number until the next
// input step rebuilds it.
int VehicleController::WheelCount() const {
    return static_cast<int>(wheelPositions.size());
}

WheelPose VehicleController::Wheel(int index) const {
    WheelPose pose;
    if (index < 0 || index >= WheelCount())
        return pose;
    // The second bound matters when positions were added after the build: such a wheel has no
    // counterpart in the library yet and takes the fallback below.
    if (entry_ && entry_->vehicle && index < entry_->vehicle->getNumWheels()) {
        btRaycastVehicle& vehicle = *entry_->vehicle;
        btWheelInfo& wheel = vehicle.getWheelInfo(index);
        // Refreshing the pose clears the library's contact flag, which the next step sets again.
        bool grounded = wheel.m_raycastInfo.m_isInContact;
        vehicle.updateWheelTransform(index, false);
        wheel.m_raycastInfo.m_isInContact = grounded;
        const btTransform& t = vehicle.getWheelTransformWS(index);
        pose.position = FromBt(t.getOrigin());
        pose.rotation = FromBt(t.getRotation()).Normalized();
        pose.grounded = grounded;
        return pose;
    }
    // Without a built wheel the pose is the configured position carried by the object, with no
    // suspension, spin or steering, and grounded keeps its default.
    const Transform& t = GetTransform();
    pose.position = t.TransformPoint(wheelPositions[static_cast<size_t>(index)]);
    pose.rotation = t.Rotation();
    return pose;
}

int VehicleController::GroundedWheelCount() const {
    if (!entry_ || !entry_->vehicle)
        return 0;
    int n = 0;
    for (int i = 0; i < entry_->vehicle->getNumWheels(); ++i)
        n += entry_->vehicle->getWheelInfo(i).m_raycastInfo.m_isInContact ? 1 : 0;
    return n;
}

}  // namespace platform
