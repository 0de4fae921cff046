#include <gtest/gtest.h>

#include <cmath>
#include <string>

#include "Route/CarAIControl.h"
#include "platform/physics.h"
#include "platform/vehicle.h"
#include "route_fixture.h"

using platform::Vector3;
using Route::BrakeCondition;

namespace {

// Cars standing on flat ground, each driven by its AI toward a target object the test places. The
// wander noise is switched off so the inputs follow from the geometry alone.
struct AiRig {
    platform::Engine engine{route_test::HeadlessSettings()};
    platform::Scene& scene = engine.GetScene();
    platform::SceneObject& target = scene.CreateObject("Target");

    AiRig() {
        auto& ground = scene.CreateObject("Ground");
        ground.GetTransform().SetPosition({0, -0.5f, 0});
        ground.AddComponent<platform::BoxCollider>().size = {400, 1, 400};
    }
    Route::CarAIControl& AddCar(const std::string& name, Vector3 position) {
        auto& car = scene.CreateObject(name);
        car.GetTransform().SetPosition(position);
        car.AddComponent<platform::Rigidbody>().mass = 1200;
        car.AddComponent<platform::BoxCollider>().size = {1.8f, 0.8f, 4};
        car.AddComponent<platform::VehicleController>();
        auto& ai = car.AddComponent<Route::CarAIControl>();
        ai.m_LateralWanderDistance = 0;
        ai.m_AccelWanderAmount = 0;
        return ai;
    }
    // Two frames: the AI's first physics step comes after its first-frame hook.
    void Step() {
        engine.RunFrame();
        engine.RunFrame();
    }
};

const platform::VehicleController& Controller(const Route::CarAIControl& ai) {
    return *ai.Object().GetComponent<platform::VehicleController>();
}

struct Inputs {
    float steer, accel, footbrake, handbrake;
};

void ExpectInputs(const platform::VehicleController& c, Inputs expected) {
    EXPECT_NEAR(c.SteeringInput(), expected.steer, 0.03f);
    EXPECT_NEAR(c.AccelInput(), expected.accel, 0.03f);
    EXPECT_NEAR(c.FootbrakeInput(), expected.footbrake, 0.03f);
    EXPECT_NEAR(c.HandbrakeInput(), expected.handbrake, 0.03f);
}

Vector3 Ahead(float metres, float degreesRight) {
    return {metres * std::sin(degreesRight * platform::Deg2Rad), 0.62f,
            metres * std::cos(degreesRight * platform::Deg2Rad)};
}

}  // namespace

TEST(CarAIControl, DriveInputsFollowTheTargetTheBrakeConditionAndTheDrivingFlag) {
    // A car at rest on the grid (top speed 60 mph). Accel sensitivity 0.01 keeps the throttle below 1 so
    // the desired speed shows in it: accel = desired mph × 0.01. The foot brake reads negative values only.
    struct Case {
        const char* what;
        bool driving;
        BrakeCondition brake;
        Vector3 targetPosition;
        float targetYaw;  // degrees between the target's forward and the car's
        Inputs expected;
    } cases[] = {
        {"braking still steers fully toward a target 30 degrees right",
         false,
         BrakeCondition::NeverBrake,
         Ahead(10, 30),
         0,
         {1, 0, -1, 1}},
        {"a target 8 degrees left steers left in proportion",
         true,
         BrakeCondition::NeverBrake,
         Ahead(20, -8),
         0,
         {-0.4f, 0.6f, 0, 0}},
        {"a target 50 m ahead: half caution",
         true,
         BrakeCondition::TargetDistance,
         Ahead(50, 0),
         0,
         {0, 0.315f, 0, 0}},
        {"a target beyond the cautious distance: none",
         true,
         BrakeCondition::TargetDistance,
         Ahead(120, 0),
         0,
         {0, 0.6f, 0, 0}},
        {"a target turned 25 degrees: half caution",
         true,
         BrakeCondition::TargetDirectionDifference,
         Ahead(20, 0),
         25,
         {0, 0.315f, 0, 0}},
        {"a target turned 60 degrees: full caution",
         true,
         BrakeCondition::TargetDirectionDifference,
         Ahead(20, 0),
         60,
         {0, 0.03f, 0, 0}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        AiRig rig;
        Route::CarAIControl& ai = rig.AddCar("Car", {0, 0.62f, 0});
        ai.m_AccelSensitivity = 0.01f;
        ai.m_BrakeCondition = c.brake;
        ai.SetTarget(rig.target);
        ai.driving = c.driving;
        rig.target.GetTransform().SetPositionAndRotation(c.targetPosition,
                                                         platform::Quaternion::Euler(0, c.targetYaw, 0));
        rig.Step();
        ExpectInputs(Controller(ai), c.expected);
    }
}

TEST(CarAIControl, WithoutATargetTheCarBrakesStraightWhateverDrivingSays) {
    for (bool driving : {true, false}) {
        AiRig rig;
        Route::CarAIControl& ai = rig.AddCar("Car", {0, 0.62f, 0});
        ai.driving = driving;
        rig.Step();
        ExpectInputs(Controller(ai), {0, 0, -1, 1});
    }
}

TEST(CarAIControl, StopsDrivingOnceTheTargetIsReachedWhenAskedTo) {
    AiRig rig;
    Route::CarAIControl& ai = rig.AddCar("Car", {0, 0.62f, 0});
    ai.m_StopWhenTargetReached = true;
    ai.SetTarget(rig.target);
    rig.target.GetTransform().SetPosition({0, 0.62f, 1.5f});
    rig.Step();
    EXPECT_FALSE(ai.driving);
}

TEST(CarAIControl, ACarTouchingAnotherFromBehindSlowsAndAimsAwayFromItForASecond) {
    AiRig rig;
    Route::CarAIControl& behind = rig.AddCar("Behind", {0, 0.62f, 0});
    Route::CarAIControl& ahead = rig.AddCar("Ahead", {0.6f, 0.62f, 3.9f});  // nose to tail, a little right
    for (auto* ai : {&behind, &ahead}) {
        ai->m_LateralWanderDistance = 3;  // also the evasive offset
        ai->SetTarget(rig.target);
        ai->driving = false;  // both stand still, pressed together
    }
    rig.target.GetTransform().SetPosition({0, 0.62f, 60});
    for (int frame = 0; frame < 10; ++frame) rig.engine.RunFrame();

    const double now = rig.engine.GetTime().GameTime();
    EXPECT_GT(behind.AvoidOtherCarTime(), now);
    EXPECT_LE(behind.AvoidOtherCarTime(), now + 1.0 + 1e-6);
    EXPECT_EQ(behind.AvoidOtherCarSlowdown(), 0.5f);
    EXPECT_EQ(behind.AvoidPathOffset(), -3.0f);  // the other car is to the right: aim left
    EXPECT_EQ(ahead.AvoidOtherCarSlowdown(), 1.0f);
    EXPECT_EQ(ahead.AvoidPathOffset(), 3.0f);

    // While evading, the rear car asks for half its desired speed: 60 mph × 0.5 × 0.01.
    behind.driving = true;
    behind.m_AccelSensitivity = 0.01f;
    behind.m_BrakeCondition = BrakeCondition::NeverBrake;
    rig.engine.RunFrame();
    EXPECT_NEAR(Controller(behind).AccelInput(), 0.3f, 0.03f);
}

TEST(CarAIControl, AReverseBacksAwayWithTheSteeringTurnedTheOtherWayUntilItsTimeIsUpOrDrivingStops) {
    AiRig rig;
    Route::CarAIControl& ai = rig.AddCar("Car", {0, 0.62f, 0});
    // full caution at the target: a desired speed of 6 mph, which backing away soon exceeds
    ai.m_BrakeCondition = BrakeCondition::TargetDistance;
    ai.m_CautiousSpeedFactor = 0;
    ai.SetTarget(rig.target);
    rig.target.GetTransform().SetPosition(Ahead(10, 30));
    rig.Step();
    EXPECT_EQ(Controller(ai).SteeringInput(), 1);
    EXPECT_GT(Controller(ai).AccelInput(), 0);

    ai.Reverse(1.0f);
    EXPECT_TRUE(ai.Reversing());
    rig.engine.RunFrame();
    ExpectInputs(Controller(ai), {-1, 0, -1, 0});  // backing up to the left swings the nose right
    for (int frame = 0; frame < 60 && ai.Reversing(); ++frame) rig.engine.RunFrame();
    EXPECT_FALSE(ai.Reversing());
    const platform::VehicleController& car = Controller(ai);
    ASSERT_LT(car.ForwardSpeed() * platform::VehicleController::MphPerMetrePerSecond, -6.0f)
        << "backing away faster than the desired speed";
    // Rolling backwards, the car is short of any forward speed: it throttles forward and comes to drive
    // forward, rather than braking, which reverses a car rolling backwards.
    rig.engine.RunFrame();
    EXPECT_GT(car.AccelInput(), 0);
    EXPECT_EQ(car.FootbrakeInput(), 0);
    for (int frame = 0; frame < 100 && car.ForwardSpeed() <= 0; ++frame) rig.engine.RunFrame();
    EXPECT_GT(car.ForwardSpeed(), 0);

    // Braking (a hit, a stop area) ends a reverse for good: driving again goes forward.
    ai.Reverse(5.0f);
    ai.driving = false;
    rig.engine.RunFrame();
    EXPECT_EQ(car.HandbrakeInput(), 1) << "brakes";
    ai.driving = true;
    EXPECT_FALSE(ai.Reversing());
    rig.engine.RunFrame();
    EXPECT_GT(car.AccelInput(), 0);
    EXPECT_EQ(car.FootbrakeInput(), 0);
}
