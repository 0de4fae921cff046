// What every race agent does: checkpoints, the one-second reset and the share of the track covered.
#include <gtest/gtest.h>

#include <algorithm>

#include "AgentsFixture.h"
#include "Route/CarAIControl.h"
#include "Route/WaypointCircuit.h"
#include "Route/WaypointProgressTracker.h"
#include "StopAreaCollider.h"
#include "platform/physics.h"

namespace rules_test {
namespace {

TEST_F(Agents, AStopAreaRecordsItsCheckpointAtHeightOneAndTwoHitsWithinASecondPutTheCarBackOnce) {
    AddZone<StopAreaCollider>("StopArea", {30, 4.2f, 40}, {10, 10, 4});
    Frames(1);
    const Quaternion heading = Quaternion::Euler(0, 30, 0);
    player->tracker->progressDistance = 12;
    player->GetTransform().SetPositionAndRotation({31, 0.5f, 40}, heading);
    Frames(1);
    ASSERT_TRUE(Near(player->LastCheckPointPosition(), {30, 1, 40}));

    player->GetTransform().SetPositionAndRotation({60, 0.5f, 80}, Quaternion::Identity());
    player->tracker->progressDistance = 40;
    Game().ResetAgent(*player);
    EXPECT_TRUE(player->WaitingReset());
    EXPECT_FALSE(Driving(*player));
    Seconds(0.5f);
    Game().ResetAgent(*player);  // ignored: the car is already out of the race

    const int frames = FramesUntilPutBack(*player);
    EXPECT_GE(frames, 20) << "put back one second after the first hit, not earlier";
    EXPECT_LE(frames, 30);
    EXPECT_TRUE(Near(player->GetTransform().Position(), {30, 1, 40}));
    EXPECT_TRUE(Near(player->GetTransform().Rotation(), heading));
    EXPECT_FLOAT_EQ(player->tracker->progressDistance, 12);

    // The second hit brings no second reset.
    player->GetTransform().SetPosition({70, 0.5f, 90});
    Seconds(1.0f);
    EXPECT_TRUE(Near(player->GetTransform().Position(), {70, 0.5f, 90}));
}

TEST_F(Agents, ACarHitBeforeAnyCheckpointReturnsToItsSpawnPointWithProgressZeroAndIdentityRotation) {
    const Vector3 spawn = LiveLevel().playerSpawnPoint->Position();
    ASSERT_TRUE(Near(player->StartPosition(), spawn));
    player->GetTransform().SetPositionAndRotation({5, 0.5f, 60}, Quaternion::Euler(0, 75, 0));
    player->tracker->progressDistance = 33;

    Game().ResetAgent(*player);
    FramesUntilPutBack(*player);
    EXPECT_TRUE(Near(player->GetTransform().Position(), spawn));
    EXPECT_TRUE(Near(player->GetTransform().Rotation(), Quaternion::Identity()));
    EXPECT_FLOAT_EQ(player->tracker->progressDistance, 0);
}

TEST_F(Agents, AResetOvertakenByARestartDoesNotMoveTheCarAgain) {
    Game().ResetAgent(*player);
    Seconds(0.5f);
    Game().RestartGame();  // puts the car back at its start at once
    EXPECT_FALSE(player->WaitingReset());
    player->GetTransform().SetPosition({0, 0.5f, 40});  // the new race is under way
    Seconds(1.0f);
    EXPECT_TRUE(Near(player->GetTransform().Position(), {0, 0.5f, 40}));
}

TEST_F(Agents, TrackProgressIsTheShareOfTheFirstCircuitAndPassesOneAfterALap) {
    auto* circuit = LiveLevel().waypointsHolder->Object().GetComponent<Route::WaypointCircuit>();
    ASSERT_NE(circuit, nullptr);
    EXPECT_FLOAT_EQ(player->TrackProgressNormalized(), 0) << "no length before the circuit's first query";
    circuit->GetRoutePosition(0);
    ASSERT_FLOAT_EQ(circuit->Length, 100);
    for (float progress : {50.0f, 150.0f}) {
        player->tracker->progressDistance = progress;
        EXPECT_FLOAT_EQ(player->TrackProgressNormalized(), progress / 100);
    }
}

// Cars on the live level's route, which runs from (100, 0, 0) along +Z to (100, 0, 50) and back.
class AgentsOnTheRoute : public Agents {
protected:
    Route::WaypointCircuit& LevelRoute() {
        return *LiveLevel().waypointsHolder->Object().GetComponent<Route::WaypointCircuit>();
    }
    // Takes a checkpoint the way a car drives into a stop area: from behind it, `progress` metres along
    // its route, to `at`, turned by `yaw` degrees.
    void EnterStopArea(BaseAgentControl& car, Vector3 at, float yaw, float progress) {
        car.GetTransform().SetPositionAndRotation({at.x, at.y, at.z - 12}, Quaternion::Identity());
        car.tracker->SetTargetPosition(progress);
        Frames(1);
        car.GetTransform().SetPositionAndRotation(at, Quaternion::Euler(0, yaw, 0));
        Frames(1);
    }
};

TEST_F(AgentsOnTheRoute, ACarPutBackAtACheckpointFacesAlongItsRouteWhicheverWayItEnteredTheStopArea) {
    player->tracker->circuit = &LevelRoute();
    AddZone<StopAreaCollider>("StopArea", {100, 2, 20}, {17, 4, 6});
    Frames(1);
    // pushed round and in backwards, across, askew, and the right way
    for (float enteredYaw : {180.0f, 90.0f, -130.0f, 0.0f}) {
        SCOPED_TRACE(enteredYaw);
        EnterStopArea(*player, {101, 0.5f, 20}, enteredYaw, 19);
        ASSERT_TRUE(Near(player->LastCheckPointPosition(), {100, 1, 20}));

        player->GetTransform().SetPositionAndRotation({103, 0.5f, 45}, Quaternion::Euler(0, 200, 0));
        Game().ResetAgent(*player);
        FramesUntilPutBack(*player);
        EXPECT_TRUE(Near(player->GetTransform().Position(), {100, 1, 20}));
        EXPECT_TRUE(Near(player->GetTransform().Rotation(), Quaternion::Identity())) << "facing +Z";
        EXPECT_NEAR(player->tracker->progressDistance, 20, 0.3f) << "the progress of where it stands";
    }
}

TEST_F(AgentsOnTheRoute, TwoCarsPutBackAtOneCheckpointInTheSameStepLandApartOnTheirLane) {
    // both on the one lane of the level: the second is put back behind the first
    Route::WaypointCircuit& route = LevelRoute();
    player->tracker->circuit = &route;
    rival->tracker->circuit = &route;
    AddZone<StopAreaCollider>("StopArea", {100, 2, 20}, {17, 4, 6});
    Frames(1);
    EnterStopArea(*player, {100, 0.5f, 20}, 0, 19);
    EnterStopArea(*rival, {100.5f, 0.5f, 21}, 170, 20);
    player->GetTransform().SetPosition({100, 0.5f, 40});
    rival->GetTransform().SetPosition({97, 0.5f, 40});
    Game().ResetAgent(*player);
    Game().ResetAgent(*rival);
    const int playerFrames = FramesUntilPutBack(*player);
    ASSERT_FALSE(rival->WaitingReset()) << "put back in the same step";
    ASSERT_GT(playerFrames, 0);

    const Vector3 first = player->GetTransform().Position(), second = rival->GetTransform().Position();
    EXPECT_GE(Vector3::Distance(first, second), 6.0f) << "not on each other";
    for (const BaseAgentControl* car :
         {static_cast<BaseAgentControl*>(player), static_cast<BaseAgentControl*>(rival)}) {
        const Vector3 at = car->GetTransform().Position();
        EXPECT_NEAR(at.x, 100, 1e-3f) << "on its lane";
        EXPECT_LE(at.z, 20.001f) << "at the checkpoint or behind it, never nearer the obstacle";
        EXPECT_NEAR(car->tracker->progressDistance, at.z, 0.3f);
        EXPECT_TRUE(Near(car->GetTransform().Rotation(), Quaternion::Identity()));
    }
}

// A car with gravity on a ground, its nose run into something, driving toward a target on the route
// beyond it: it backs away, and is put back at its checkpoint if that does not free it. Without that
// it would push for ever (the AI driver alone never reverses).
TEST_F(AgentsOnTheRoute, AWedgedCarBacksAwayOrIsPutBackAtItsCheckpointWithinAFewSeconds) {
    struct Case {
        const char* what;
        Vector3 wallAt, wallSize;
        Vector3 carAt;  // {} = from its start, through the stop area
        float carYaw;
        bool putBack;
    } cases[] = {
        {"nose-first at the road edge, across the road: backs away and drives on",
         {106.5f, 1, 25},
         {1, 2, 100},
         {103.5f, 0.9f, 20},
         90,
         false},
        {"against a wall across the road: put back at its checkpoint", {100, 1, 30}, {40, 2, 1}, {}, 0, true},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        auto solid = [&](const char* name, Vector3 at, Vector3 size) -> platform::SceneObject& {
            platform::SceneObject& o = Scene().CreateObject(name);
            o.GetTransform().SetPosition(at);
            o.AddComponent<platform::BoxCollider>().size = size;
            return o;
        };
        platform::SceneObject& ground = solid("Ground", {100, -0.5f, 25}, {60, 1, 120});
        platform::SceneObject& wall = solid("Wall", c.wallAt, c.wallSize);
        StopAreaCollider& area = AddZone<StopAreaCollider>("StopArea", {100, 2, 12}, {17, 4, 6});
        EnemyControl& car = AddCar<EnemyControl>("Wedged", 8, true);
        car.enemyIndex = 1;
        platform::SceneObject& target = Scene().CreateObject("WedgedTarget");
        car.tracker->target = &target;
        car.tracker->circuit = &LevelRoute();
        car.carAiControl->SetTarget(target);
        Frames(2);  // ready: at its spawn point, driving a second from now
        if (c.carAt != Vector3{}) {
            car.GetTransform().SetPositionAndRotation(c.carAt, Quaternion::Euler(0, c.carYaw, 0));
            car.tracker->SetTargetPosition(c.carAt.z);
        }

        bool backedAway = false, putBack = false;
        float furthest = 0;
        Vector3 last = car.GetTransform().Position();
        for (int frame = 0; frame < 1500; ++frame) {
            Frames(1);
            const Vector3 now = car.GetTransform().Position();
            const auto* vehicle = car.Object().GetComponent<platform::VehicleController>();
            backedAway = backedAway || vehicle->ForwardSpeed() < -1.0f;
            if (Vector3::Distance(now, last) > 3.0f && !putBack) {
                putBack = true;
                EXPECT_TRUE(backedAway) << "first it tries backing away";
                // (a step of gravity since)
                EXPECT_LT(Vector3::Distance(now, {100, 1, 12}), 0.05f) << "at its checkpoint, on its lane";
                EXPECT_LT(Quaternion::Angle(car.GetTransform().Rotation(), Quaternion::Identity()), 1.0f);
            }
            furthest = std::max(furthest, car.tracker->progressDistance);
            last = now;
        }
        EXPECT_TRUE(backedAway);
        EXPECT_EQ(putBack, c.putBack);
        if (!c.putBack) {
            EXPECT_GT(furthest, 40) << "freed, it drives on along its route";
        }
        EXPECT_GT(car.LongestStuckSeconds(), 1.0f) << "it was held up";
        EXPECT_LE(car.LongestStuckSeconds(), BaseAgentControl::PutBackAfterSeconds + 0.05f);

        Scene().Destroy(car.Object());
        Scene().Destroy(target);
        Scene().Destroy(area.Object());
        Scene().Destroy(wall);
        Scene().Destroy(ground);
        Frames(1);
    }
}

}  // namespace
}  // namespace rules_test
