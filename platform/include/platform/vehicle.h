// The wheeled-vehicle controller: raycast wheels on the car's rigid body, driven by four inputs.
#pragma once

#include <vector>

#include "platform/math.h"
#include "platform/scene.h"

namespace platform {

class PhysicsWorld;
namespace physics_detail {
struct VehicleEntry;
}

enum class DriveType { FrontWheelDrive, RearWheelDrive, FourWheelDrive };

/// Where a wheel is, for the visual model.
struct WheelPose {
    Vector3 position;       ///< world position of the wheel's centre
    Quaternion rotation;    ///< world rotation: steering and spin included; the axle is the local X axis
    bool grounded = false;  ///< true when the wheel touched a surface in the last step
};

/// A car: raycast wheels on the Rigidbody of the same object (the body's colliders are the chassis, its
/// mass the car's). Drive it with Move() from OnPhysicsStep; the input applies in that same step and
/// stays until the next Move. Wheels 0…steeredWheels−1 steer; the last two are the rear axle, which
/// the hand brake holds. A controller without a Rigidbody on its object does nothing (logged once).
///
/// Speeds are in miles per hour, as the game's tuning is written.
class VehicleController : public Component {
public:
    /// Wheel centres in the body's local space with the suspension fully extended, metres.
    std::vector<Vector3> wheelPositions{
        {-0.8f, -0.35f, 1.35f}, {0.8f, -0.35f, 1.35f}, {-0.8f, -0.35f, -1.35f}, {0.8f, -0.35f, -1.35f}};
    int steeredWheels = 2;  ///< the first wheels of the list steer
    DriveType driveType = DriveType::FourWheelDrive;
    float wheelRadius = 0.35f;          ///< m
    float suspensionRestLength = 0.3f;  ///< m, spring length at rest (no load)
    float suspensionTravel = 0.2f;      ///< m, how far the spring may compress from its rest length
    float suspensionStiffness =
        30.0f;  ///< spring rate per kg of car, N/m/kg (sag at rest ≈ g / (wheels × this))
    float suspensionDamping = 4.5f;     ///< damping per kg of car while compressing, N·s/m/kg
    float suspensionRelaxation = 5.5f;  ///< damping per kg of car while extending, N·s/m/kg
    float frictionSlip = 2.2f;          ///< tyre grip: largest friction force per unit of wheel load
    float rollInfluence = 0.1f;         ///< 0…1: how much sideways grip rolls the body (low = no flipping)
    float engineTorque = 3400.0f;       ///< N·m over all driven wheels at full throttle
    float reverseTorque = 2000.0f;      ///< N·m over all driven wheels at full reverse
    float brakeTorque = 3300.0f;  ///< N·m over all wheels at full foot brake (≈ 0.8 g for the default car)
    float handbrakeTorque = 1200.0f;  ///< N·m over the rear axle at full hand brake, added to the foot brake
    float maxSteerAngle = 30.0f;      ///< degrees at full steering input, standing
    float steerAngleAtTopSpeed = 12.0f;  ///< degrees at full steering input at top speed (linear between)
    float topSpeed = 60.0f;              ///< mph
    float reverseTopSpeed = 15.0f;       ///< mph

    /// Drive input for this step. steering −1…1 (negative turns left), accel 0…1 (values below 0
    /// count as 0), footbrake −1…0 (below 0 brakes; at a standstill or while rolling backwards it
    /// reverses instead; values above 0 are ignored), handbrake 0…1 (holds the rear wheels and stops
    /// reversing). Values outside their range are clamped; NaN counts as 0.
    void Move(float steering, float accel, float footbrake, float handbrake);

    /// Speed of the car's rigid body in mph (velocity length × 2.2369363); never negative.
    float CurrentSpeed() const;
    /// The configured top speed, mph.
    float MaxSpeed() const { return topSpeed; }
    /// Speed along the car's forward axis, m/s; negative while rolling backwards.
    float ForwardSpeed() const;
    /// Current steering angle of the steered wheels, degrees (negative = left).
    float SteerAngle() const;

    int WheelCount() const;
    /// Pose of wheel `index` after the last step; a default pose for an index out of range.
    WheelPose Wheel(int index) const;
    /// Number of wheels that touched a surface in the last step.
    int GroundedWheelCount() const;

    float SteeringInput() const { return steering_; }
    float AccelInput() const { return accel_; }
    float FootbrakeInput() const { return footbrake_; }
    float HandbrakeInput() const { return handbrake_; }

    /// Speed unit conversion used by CurrentSpeed.
    static constexpr float MphPerMetrePerSecond = 2.2369363f;

protected:
    void OnEnabled() override;
    void OnDisabled() override;
    void OnRemoved() override;

private:
    friend class PhysicsWorldAccess;
    PhysicsWorld* world_ = nullptr;
    physics_detail::VehicleEntry* entry_ = nullptr;
    float steering_ = 0, accel_ = 0, footbrake_ = 0, handbrake_ = 0;
};

}  // namespace platform
