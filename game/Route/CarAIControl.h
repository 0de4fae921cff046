// The AI driver: turns the position of a target object into steering, throttle and brake inputs.
#pragma once

#include "platform/handle.h"
#include "platform/math.h"
#include "platform/physics.h"
#include "platform/scene.h"
#include "platform/vehicle.h"

namespace Route {

/// How the driver chooses its desired speed.
enum class BrakeCondition {
    NeverBrake = 0,                 ///< always top speed
    TargetDirectionDifference = 1,  ///< slow down for a change of direction ahead (and for spinning)
    TargetDistance = 2,             ///< slow down as the target comes close (and for spinning)
};

/// Drives every car, the player's included. Each physics step it steers toward `m_Target` (usually
/// the car tracker's target) and, while `driving`, accelerates toward its desired speed; with
/// `driving` off it brakes hard with foot and hand brake but keeps steering, so a car that stops in
/// a bend stays on its line. Speeds are the vehicle controller's miles per hour; angles are degrees.
/// Needs a VehicleController and a Rigidbody on its own object (found on creation; without them the
/// step does nothing). Main thread only.
class CarAIControl : public platform::Behaviour {
public:
    /// Drive (true) or brake to a stop (false). The race code switches it; SetTarget switches it on.
    bool driving = false;

    float m_CautiousSpeedFactor = 0.05f;         ///< fraction of top speed at full caution
    float m_CautiousMaxAngle = 50;               ///< degrees at which caution is full
    float m_CautiousMaxDistance = 100;           ///< metres to the target below which caution starts
    float m_CautiousAngularVelocityFactor = 30;  ///< spin (rad/s) to an equivalent angle in degrees
    float m_SteerSensitivity = 0.05f;            ///< steering input per degree of target angle
    float m_AccelSensitivity = 0.04f;            ///< throttle per mph of speed shortfall
    float m_BrakeSensitivity = 1;                ///< brake per mph of speed excess
    float m_LateralWanderDistance = 3;           ///< metres: largest sideways wander; also the evasive offset
    float m_LateralWanderSpeed = 0.1f;           ///< rate of the sideways wander noise, per second
    float m_AccelWanderAmount = 0.1f;            ///< share of the throttle the noise may take away
    float m_AccelWanderSpeed = 0.1f;             ///< rate of the throttle noise, per second
    BrakeCondition m_BrakeCondition = BrakeCondition::TargetDistance;
    /// The object steered toward; linked in the car template to the tracker's target.
    platform::Handle<platform::SceneObject> m_Target;
    bool m_StopWhenTargetReached = false;  ///< switch `driving` off once the target is reached
    float m_ReachTargetThreshold = 2;      ///< metres that count as reaching the target

    /// Finds the vehicle controller and rigid body of this object; draws the per-car noise offset.
    void OnCreated() override;
    /// The drive step.
    void OnPhysicsStep() override;
    /// While touching another AI-driven car: one second of evasive action from the last contact.
    void OnContactStay(const platform::Contact& contact) override;

    /// Steers toward `target` from now on and switches `driving` on.
    void SetTarget(platform::SceneObject& target);
    /// Backs the car away for `seconds` of game time from now: full reverse with the steering turned
    /// the other way, so that the nose swings toward the aim point. Only while `driving`: switching it
    /// off ends the reverse. Frees a car that has run nose-first into a barrier or another car.
    void Reverse(float seconds);
    /// True while a reverse lasts.
    bool Reversing() const;

    /// Game time (seconds since start-up) until which the evasive action lasts.
    double AvoidOtherCarTime() const { return m_AvoidOtherCarTime; }
    /// Speed factor and sideways aim offset (metres) of the current or last evasive action.
    float AvoidOtherCarSlowdown() const { return m_AvoidOtherCarSlowdown; }
    float AvoidPathOffset() const { return m_AvoidPathOffset; }
    /// The per-car offset into the noise field, 0 … 100.
    float RandomPerlin() const { return m_RandomPerlin; }

private:
    /// The evasive-action rule for a touch on `other`, another AI-driven car.
    void AvoidCar(const platform::SceneObject& other, double now);

    float m_RandomPerlin = 0;
    platform::Handle<platform::VehicleController> m_VehicleController;
    double m_AvoidOtherCarTime = 0;
    double m_ReverseUntil = 0;  // game time
    float m_AvoidOtherCarSlowdown = 0;
    float m_AvoidPathOffset = 0;
    platform::Handle<platform::Rigidbody> m_Rigidbody;
};

}  // namespace Route
