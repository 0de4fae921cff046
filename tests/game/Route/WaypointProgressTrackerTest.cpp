#include <gtest/gtest.h>

#include <cmath>

#include "Route/WaypointProgressTracker.h"
#include "route_fixture.h"

using platform::Vector3;
using route_test::MakeCircuit;
using route_test::Square;

namespace {

// A car object with a tracker on the square loop, driven by moving its transform between frames.
class TrackerTest : public testing::Test {
protected:
    platform::Engine engine{route_test::HeadlessSettings()};
    platform::Scene& scene = engine.GetScene();
    Route::WaypointCircuit& circuit = MakeCircuit(scene, Square(), false);
    platform::SceneObject& car = scene.CreateObject("Car");
    Route::WaypointProgressTracker& tracker = car.AddComponent<Route::WaypointProgressTracker>();

    void SetUp() override {
        tracker.circuit = &circuit;
        engine.RunFrame();  // first frame: the target is created and progress reset
    }
    // Moves the car to `position` and runs one 0.02 s frame.
    void DriveTo(Vector3 position) {
        car.GetTransform().SetPosition(position);
        engine.RunFrame();
    }
};

}  // namespace

TEST_F(TrackerTest, CreatesItsOwnTargetAtTheSceneRootWhenContentGivesNone) {
    ASSERT_TRUE(tracker.target);
    EXPECT_EQ(tracker.target->Name(), "Car Waypoint Target");
    EXPECT_EQ(tracker.target->GetTransform().Parent(), nullptr);
}

TEST_F(TrackerTest, ProgressFollowsACarAheadOfItAndTheTargetLeadsAlongTheRoute) {
    for (int step = 1; step <= 200; ++step) DriveTo({std::min(0.05f * static_cast<float>(step), 9.0f), 0, 0});
    // The car stands at x = 9 on the first side; progress closes in on it from behind.
    EXPECT_NEAR(tracker.progressDistance, 9.0f, 0.05f);
    Vector3 expected = circuit.GetRoutePosition(tracker.progressDistance + tracker.lookAheadForTargetOffset +
                                                tracker.lookAheadForTargetFactor * tracker.Speed());
    Vector3 target = tracker.target->GetTransform().Position();
    EXPECT_NEAR(Vector3::Distance(target, expected), 0.0f, 0.2f);  // one frame of progress apart
    EXPECT_GT(target.z, 0.5f);                                     // round the corner, on the second side
}

TEST_F(TrackerTest, ProgressKeepsGrowingPastTheLoopLength) {
    // Two laps around the square, two metres a frame.
    for (int lap = 0; lap < 2; ++lap)
        for (float d = 2; d <= 40; d += 2) DriveTo(circuit.GetRoutePosition(d));
    for (int settle = 0; settle < 30; ++settle) engine.RunFrame();
    EXPECT_NEAR(tracker.progressDistance, 80.0f, 0.5f);
    // The target still runs on the loop, ahead of the car's place on it.
    Vector3 expected = circuit.GetRoutePosition(tracker.progressDistance + tracker.lookAheadForTargetOffset +
                                                tracker.lookAheadForTargetFactor * tracker.Speed());
    EXPECT_NEAR(Vector3::Distance(tracker.target->GetTransform().Position(), expected), 0.0f, 0.3f);
    EXPECT_GT(tracker.target->GetTransform().Position().x, 4.0f);
}

TEST_F(TrackerTest, ACarStandingStillKeepsItsProgressAndItsSpeedEstimateDecays) {
    for (float x = 0.5f; x <= 6; x += 0.5f) DriveTo({x, 0, 0});
    for (int settle = 0; settle < 40; ++settle) DriveTo({6, 0, 0});
    const float progress = tracker.progressDistance;
    const float before = tracker.Speed();
    engine.RunFrame();
    EXPECT_NEAR(tracker.progressDistance, progress, 1e-4f);
    EXPECT_NEAR(tracker.Speed(), before * (1 - 0.02f), 1e-6f);
}

TEST_F(TrackerTest, CarBehindItsProgressPointNeverLowersIt) {
    for (float x = 0.5f; x <= 8; x += 0.5f) DriveTo({x, 0, 0});
    const float progress = tracker.progressDistance;
    DriveTo({1, 0, 0});
    EXPECT_EQ(tracker.progressDistance, progress);
}

TEST_F(TrackerTest, AfterSetTargetPositionSpeedIsMeasuredFromTheNewPlace) {
    for (float x = 0.5f; x <= 5; x += 0.5f) DriveTo({x, 0, 0});
    const float before = tracker.Speed();
    car.GetTransform().SetPosition({10, 0, 7});  // put back at a checkpoint far away
    tracker.SetTargetPosition(17);
    engine.RunFrame();
    EXPECT_FLOAT_EQ(tracker.Speed(), before * (1 - 0.02f));  // standing: measured 0, no jump
    EXPECT_GE(tracker.progressDistance, 17.0f);
}

TEST_F(TrackerTest, ResetReturnsProgressToZeroWithoutReadingTheJumpAsSpeed) {
    for (float d = 1; d <= 30; d += 1) DriveTo(circuit.GetRoutePosition(d));
    car.GetTransform().SetPosition({0, 0, 0});
    tracker.Reset();
    EXPECT_EQ(tracker.progressDistance, 0);
    const float before = tracker.Speed();
    engine.RunFrame();
    EXPECT_LE(tracker.Speed(), before);
}

TEST_F(TrackerTest, PointToPointMovesTheTargetOnWhenTheCarComesClose) {
    tracker.progressStyle = Route::ProgressStyle::PointToPoint;
    tracker.Reset();
    EXPECT_EQ(tracker.target->GetTransform().Position(), Square()[0]);

    DriveTo({0, 0, 0});  // within the threshold of waypoint 0
    EXPECT_EQ(tracker.ProgressNum(), 1);
    EXPECT_EQ(tracker.target->GetTransform().Position(), Square()[1]);
    DriveTo({3, 0, 0});  // 7 m from waypoint 1: the target stays
    EXPECT_EQ(tracker.ProgressNum(), 1);
    // Progress moves by the full distance to the progress point when the car is ahead of it.
    EXPECT_NEAR(tracker.progressDistance, 3.0f, 1e-4f);
}

TEST(WaypointProgressTracker, WithoutACircuitNothingMoves) {
    platform::Engine engine{route_test::HeadlessSettings()};
    auto& car = engine.GetScene().CreateObject("Car");
    auto& tracker = car.AddComponent<Route::WaypointProgressTracker>();
    engine.RunFrame();
    car.GetTransform().SetPosition({5, 0, 5});
    engine.RunFrame();
    EXPECT_EQ(tracker.progressDistance, 0);
    EXPECT_EQ(tracker.target->GetTransform().Position(), Vector3::Zero());
}
