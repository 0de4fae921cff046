// What every race agent does: checkpoints, the one-second reset and the share of the track covered.
#include <gtest/gtest.h>

#include "AgentsFixture.h"
#include "Route/WaypointCircuit.h"
#include "StopAreaCollider.h"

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

}  // namespace
}  // namespace rules_test
