// The vehicle controller's contract with the game's driver, on generated road meshes at 50 Hz.
#include "physics_support.h"

namespace physics_test {
namespace {

float Seconds(int steps) {
    return static_cast<float>(steps) * Dt;
}
int Steps(float seconds) {
    return static_cast<int>(std::lround(seconds / Dt));
}

// A long straight road along +Z and one car at its start, facing along it.
class StraightRoad : public ::testing::Test {
protected:
    void SetUp() override {
        SceneObject& road = w.Object("Road", {}, 0);
        FlatRoad(road.AddComponent<MeshCollider>(), -50, 2000, 16);
        car = &Car(w, "Car", {0, 1, 0});
        // Settle on the springs with the brakes on, as a car waits at the start.
        Drive(2.0f, 0, 0, -1, 1);
    }
    /// Holds one input for `seconds`; returns the number of steps taken.
    int Drive(float seconds, float steer, float accel, float footbrake, float handbrake) {
        int n = Steps(seconds);
        for (int i = 0; i < n; ++i) {
            car->Move(steer, accel, footbrake, handbrake);
            w.Steps(1);
        }
        return n;
    }
    Vector3 Position() const { return car->GetTransform().Position(); }

    World w;
    VehicleController* car = nullptr;
};

TEST_F(StraightRoad, RestsOnAllWheelsWithoutShaking) {
    EXPECT_EQ(car->GroundedWheelCount(), 4);
    float minY = 1e9f, maxY = -1e9f, maxSpeed = 0;
    for (int i = 0; i < Steps(3.0f); ++i) {
        car->Move(0, 0, -1, 1);
        w.Steps(1);
        minY = std::min(minY, Position().y);
        maxY = std::max(maxY, Position().y);
        maxSpeed = std::max(maxSpeed, car->CurrentSpeed());
        ASSERT_EQ(car->GroundedWheelCount(), 4);
    }
    EXPECT_LT(maxY - minY, 0.005f);
    EXPECT_LT(maxSpeed, 0.05f);
    // The chassis rides above the road, the wheels stand on it.
    EXPECT_GT(Position().y - 0.4f, 0.1f);
    for (int i = 0; i < car->WheelCount(); ++i) {
        WheelPose p = car->Wheel(i);
        EXPECT_TRUE(p.grounded);
        EXPECT_NEAR(p.position.y, car->wheelRadius, 0.01f);
    }
}

TEST_F(StraightRoad, ReachesTopSpeedWithinThreeToFourSecondsAndHoldsIt) {
    int steps = 0;
    while (car->CurrentSpeed() < 0.98f * car->MaxSpeed() && steps < Steps(10)) {
        car->Move(0, 1, 1, 0);  // the driver passes its throttle as the foot brake too
        w.Steps(1);
        ++steps;
    }
    EXPECT_GE(Seconds(steps), 3.0f);
    EXPECT_LE(Seconds(steps), 4.0f);
    float lowest = 1e9f, highest = 0;
    for (int i = 0; i < Steps(5.0f); ++i) {
        car->Move(0, 1, 1, 0);
        w.Steps(1);
        lowest = std::min(lowest, car->CurrentSpeed());
        highest = std::max(highest, car->CurrentSpeed());
    }
    EXPECT_GT(lowest, 0.97f * car->MaxSpeed());
    EXPECT_LE(highest, car->MaxSpeed() * 1.001f);
    EXPECT_NEAR(Position().x, 0.0f, 0.5f) << "straight input, straight line";
    EXPECT_GT(car->GetTransform().Up().y, 0.99f);
}

TEST_F(StraightRoad, BrakesToRestAndStaysThereWithTheHandBrake) {
    Drive(4.0f, 0, 1, 1, 0);
    ASSERT_GT(car->CurrentSpeed(), 50.0f);
    int steps = 0;
    while (car->CurrentSpeed() > 0.1f && steps < Steps(10)) {
        car->Move(0, 0, -1, 1);  // the driver's brake: foot brake and hand brake
        w.Steps(1);
        ++steps;
    }
    EXPECT_LT(Seconds(steps), 4.0f);
    float z = Position().z;
    Drive(2.0f, 0, 0, -1, 1);
    EXPECT_NEAR(Position().z, z, 0.05f) << "braking at a standstill with the hand brake does not reverse";
}

TEST_F(StraightRoad, FootBrakeAtAStandstillReverses) {
    float z = Position().z;
    Drive(2.0f, 0, 0, -1, 0);
    EXPECT_LT(car->ForwardSpeed(), -1.0f);
    EXPECT_LT(Position().z, z - 1.0f);
    EXPECT_GE(car->CurrentSpeed(), 0.0f);
    EXPECT_NEAR(car->CurrentSpeed(), -car->ForwardSpeed() * VehicleController::MphPerMetrePerSecond, 0.2f);
}

TEST_F(StraightRoad, BacksOutWhenItsNoseTouchesAWall) {
    SceneObject& wall = w.Object("Wall", {0, 1, 12}, 0);
    w.Box(wall, {16, 2, 1});
    // Drive into the wall and keep pushing until the car is stuck against it.
    Drive(4.0f, 0, 0.5f, 0.5f, 0);
    float stuckZ = Position().z;
    EXPECT_GT(stuckZ, 8.0f);
    EXPECT_LT(stuckZ, 11.5f - 2.0f + 0.1f) << "the nose stops at the wall";
    EXPECT_LT(car->CurrentSpeed(), 1.0f);

    Drive(3.0f, 0, 0, -1, 0);
    EXPECT_LT(Position().z, stuckZ - 2.0f);
}

TEST_F(StraightRoad, SteersTowardAPoint) {
    // Positive steering turns right (+X when facing +Z).
    Drive(1.0f, 1, 0.5f, 0, 0);
    EXPECT_GT(Position().x, 0.2f);

    const Vector3 target{-40, 0, 80};
    float closest = 1e9f;
    for (int i = 0; i < Steps(12.0f) && closest > 3.0f; ++i) {
        car->Move(SteerToward(*car, target), 0.6f, 0.6f, 0);
        w.Steps(1);
        Vector3 p = Position();
        closest = std::min(closest, Vector3::Distance({p.x, 0, p.z}, target));
    }
    EXPECT_LT(closest, 3.0f);
}

TEST_F(StraightRoad, InputIsClampedAndNaNCountsAsZero) {
    car->Move(5, NAN, 3, -2);
    EXPECT_EQ(car->SteeringInput(), 1.0f);
    EXPECT_EQ(car->AccelInput(), 0.0f);
    EXPECT_EQ(car->FootbrakeInput(), 0.0f);
    EXPECT_EQ(car->HandbrakeInput(), 0.0f);
}

TEST_F(StraightRoad, WheelsRollOverTriggerPadsAndFollowTheLayerRule) {
    // A thin trigger pad on the road is not ground; a platform on an ignored layer is not either.
    SceneObject& pad = w.Object("Pad", {0, 0.05f, 30}, 12);
    w.Box(pad, {16, 0.1f, 6}, true);
    SceneObject& ramp = w.Object("Platform", {0, 0.25f, 60}, 10);
    w.Box(ramp, {16, 0.5f, 10});
    w.physics.IgnoreLayerCollision(9, 10);

    float restY = Position().y, highest = restY;
    int steps = 0;
    while (Position().z < 70 && steps++ < Steps(10)) {
        car->Move(0, 0.4f, 0.4f, 0);
        w.Steps(1);
        highest = std::max(highest, Position().y);
    }
    ASSERT_GE(Position().z, 70.0f);
    EXPECT_LT(highest - restY, 0.03f) << "neither the pad nor the ignored platform lifted the car";
}

// Full throttle around a ring, steered at a point ahead on the lane: a curve taken at top speed.
TEST(RingRoad, TakesACurveAtTopSpeedWithoutTippingOrLeavingTheRoad) {
    World w;
    const float radius = 80, width = 14;
    SceneObject& road = w.Object("Road", {}, 0);
    RingRoad(road.AddComponent<MeshCollider>(), radius, width);
    VehicleController& car = Car(w, "Car", {radius, 1, 0});  // facing +Z: along the ring's tangent
    float lowestUp = 1, worstOffset = 0, fastest = 0;
    for (int i = 0; i < Steps(25.0f); ++i) {
        Vector3 p = car.GetTransform().Position();
        float angle = std::atan2(p.x, p.z) - 20.0f / radius;  // 20 m ahead, the way the car goes round
        Vector3 aim{std::sin(angle) * radius, 0, std::cos(angle) * radius};
        car.Move(SteerToward(car, aim), 1, 1, 0);
        w.Steps(1);
        lowestUp = std::min(lowestUp, car.GetTransform().Up().y);
        if (i > Steps(1.0f))
            worstOffset = std::max(worstOffset, std::fabs(Vector3(p.x, 0, p.z).Magnitude() - radius));
        fastest = std::max(fastest, car.CurrentSpeed());
    }
    EXPECT_GT(fastest, 0.95f * car.MaxSpeed());
    EXPECT_GT(lowestUp, 0.9f);
    EXPECT_LT(worstOffset, width / 2 - 1.0f);
    EXPECT_EQ(car.GroundedWheelCount(), 4);
}

}  // namespace
}  // namespace physics_test
