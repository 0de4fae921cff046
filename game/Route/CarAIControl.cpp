#include "Route/CarAIControl.h"

#include <algorithm>
#include <cmath>

#include "Route/PerlinNoise.h"
#include "platform/engine.h"
#include "platform/log.h"

namespace Route {

using platform::Vector3;
namespace mathf = platform::mathf;

namespace {

constexpr float RadiansToDegrees = 57.29578f;

// +1 for zero and positive values, as the steering and evasion rules count a standstill as forward.
float SignOf(float v) {
    return v >= 0 ? 1.0f : -1.0f;
}

// Game seconds of the scene's engine; 0 for a scene on its own.
double GameTime(const platform::Scene& scene) {
    const platform::Time* time = scene.GetTime();
    return time ? time->GameTime() : 0.0;
}

}  // namespace

void CarAIControl::OnCreated() {
    m_VehicleController = Object().GetComponent<platform::VehicleController>();
    m_Rigidbody = Object().GetComponent<platform::Rigidbody>();
    if (!m_VehicleController || !m_Rigidbody)
        platform::log::Error(
            "[CarAIControl::OnCreated] '{0}' needs a VehicleController and a Rigidbody on the same object",
            Object().Name());
    platform::Random* random = GetScene().GetRandom();
    m_RandomPerlin = random ? random->Value() * 100.0f : 0.0f;
}

void CarAIControl::SetTarget(platform::SceneObject& target) {
    m_Target = &target;
    driving = true;
}

void CarAIControl::Reverse(float seconds) {
    if (driving)
        m_ReverseUntil = GameTime(GetScene()) + seconds;
}

bool CarAIControl::Reversing() const {
    return driving && GameTime(GetScene()) < m_ReverseUntil;
}

void CarAIControl::OnPhysicsStep() {
    platform::VehicleController* car = m_VehicleController.Get();
    platform::Rigidbody* body = m_Rigidbody.Get();
    if (!car || !body)
        return;

    platform::SceneObject* targetObject = m_Target.Get();
    if (!targetObject) {
        car->Move(0, 0, -1, 1);
        return;
    }
    const platform::Transform& self = GetTransform();
    const platform::Transform& target = targetObject->GetTransform();
    const float topSpeed = car->MaxSpeed();
    const float currentSpeed = car->CurrentSpeed();
    const Vector3 velocity = body->Velocity();

    // The velocity only stands in for the heading once the car really moves (the comparison mixes
    // m/s with a tenth of the top speed in mph, about 6 m/s for the game's cars).
    Vector3 heading = self.Forward();
    if (velocity.Magnitude() > topSpeed * 0.1f)
        heading = velocity;

    float desiredSpeed = topSpeed;
    const float spin = body->AngularVelocity().Magnitude() * m_CautiousAngularVelocityFactor;
    switch (m_BrakeCondition) {
        case BrakeCondition::TargetDirectionDifference: {
            float corner = Vector3::Angle(target.Forward(), heading);
            float caution = mathf::InverseLerp(0, m_CautiousMaxAngle, std::max(spin, corner));
            desiredSpeed = mathf::Lerp(topSpeed, topSpeed * m_CautiousSpeedFactor, caution);
            break;
        }
        case BrakeCondition::TargetDistance: {
            float distanceCaution = mathf::InverseLerp(m_CautiousMaxDistance, 0,
                                                       (target.Position() - self.Position()).Magnitude());
            float caution = std::max(mathf::InverseLerp(0, m_CautiousMaxAngle, spin), distanceCaution);
            desiredSpeed = mathf::Lerp(topSpeed, topSpeed * m_CautiousSpeedFactor, caution);
            break;
        }
        case BrakeCondition::NeverBrake:
            break;
    }

    const double now = GameTime(GetScene());
    Vector3 aim = target.Position();
    if (now < m_AvoidOtherCarTime) {
        desiredSpeed *= m_AvoidOtherCarSlowdown;
        aim += target.Right() * m_AvoidPathOffset;
    } else {
        float wander = PerlinNoise::Noise(static_cast<float>(now) * m_LateralWanderSpeed, m_RandomPerlin);
        aim += target.Right() * ((wander * 2 - 1) * m_LateralWanderDistance);
    }

    // A car rolling backwards (pushed, or just backed away) is short of any forward speed: it throttles
    // forward. Braking for its unsigned speed would pass the foot brake, which reverses a car rolling
    // backwards, and it would back away for ever.
    const float speedAhead = car->ForwardSpeed() < 0 ? -currentSpeed : currentSpeed;
    const float sensitivity = desiredSpeed < speedAhead ? m_BrakeSensitivity : m_AccelSensitivity;
    float accel = std::clamp((desiredSpeed - speedAhead) * sensitivity, -1.0f, 1.0f);
    accel *= (1 - m_AccelWanderAmount) +
             PerlinNoise::Noise(static_cast<float>(now) * m_AccelWanderSpeed, m_RandomPerlin) *
                 m_AccelWanderAmount;

    const Vector3 local = self.InverseTransformPoint(aim);
    const float targetAngle = std::atan2(local.x, local.z) * RadiansToDegrees;
    const float steer = std::clamp(targetAngle * m_SteerSensitivity, -1.0f, 1.0f) * SignOf(currentSpeed);

    if (!driving) {
        m_ReverseUntil = 0;
        car->Move(steer, 0, -1, 1);
    } else if (now < m_ReverseUntil) {
        car->Move(-steer, 0, -1, 0);  // the foot brake reverses a car at a standstill
    } else {
        car->Move(steer, accel, accel, 0);
    }

    if (m_StopWhenTargetReached && local.Magnitude() < m_ReachTargetThreshold)
        driving = false;
}

void CarAIControl::OnContactStay(const platform::Contact& contact) {
    if (!contact.otherBody)
        return;
    const platform::SceneObject& other = contact.otherBody->Object();
    if (&other == &Object() || !other.GetComponent<CarAIControl>())
        return;
    AvoidCar(other, GameTime(GetScene()));
}

void CarAIControl::AvoidCar(const platform::SceneObject& other, double now) {
    const platform::Transform& self = GetTransform();
    const Vector3 otherPosition = other.GetTransform().Position();
    m_AvoidOtherCarTime = now + 1;
    m_AvoidOtherCarSlowdown =
        Vector3::Angle(self.Forward(), otherPosition - self.Position()) < 90 ? 0.5f : 1.0f;
    const Vector3 local = self.InverseTransformPoint(otherPosition);
    m_AvoidPathOffset = m_LateralWanderDistance * -SignOf(std::atan2(local.x, local.z));
}

}  // namespace Route
