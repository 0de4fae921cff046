// The race agents: checkpoints, the one-second reset, hold-to-drive and the car model.
#include <gtest/gtest.h>

#include "Route/WaypointCircuit.h"
#include "RulesFixture.h"
#include "StopAreaCollider.h"
#include "platform/log.h"
#include "platform/resources.h"

namespace rules_test {
namespace {

using platform::Quaternion;
using platform::Vector3;

class Agents : public RulesTest {
protected:
    void SetUp() override {
        Boot();
        player = &AddPlayer();
        rival = &AddRival(0);
        RunUntilIdle();
        Game().StartGame();
        Frames(2);
    }

    /// Runs frames while `agent` waits for its reset; the number of frames that took.
    int FramesUntilPutBack(const BaseAgentControl& agent) {
        int frames = 0;
        while (agent.WaitingReset() && frames < 200) {
            Frames(1);
            ++frames;
        }
        return frames;
    }
    void Press(bool held) { engine->GetInput().SetAxisSource("Jump", "test", held ? 1.0f : 0.0f); }

    Gameplay::PlayerControl* player = nullptr;
    EnemyControl* rival = nullptr;
};

bool Near(Vector3 a, Vector3 b) {
    return Vector3::Distance(a, b) < 1e-3f;
}
bool Near(Quaternion a, Quaternion b) {
    return Quaternion::Angle(a, b) < 0.05f;
}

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

TEST_F(Agents, ALevelWithTooFewRivalSpawnPointsIsReportedAndKeepsTheExtraRivalsOut) {
    platform::log::Capture log;
    platform::TemplateRef templ = engine->Resources().LoadTemplate("Prefabs/Broken/ShortLevel");
    Level* level = platform::Instantiate(templ, Scene()).GetComponent<Level>();
    ASSERT_NE(level, nullptr);
    EXPECT_EQ(log.CountContaining("has 3 rivals but only 1 usable enemySpawnPoints"), 1);
    EnemyControl& second = AddRival(1);
    rival->UpdateEnemyWithLevel(*level);
    second.UpdateEnemyWithLevel(*level);
    EXPECT_TRUE(rival->Object().ActiveSelf());
    EXPECT_FALSE(second.Object().ActiveSelf());
}

TEST_F(Agents, ARivalDrivesOneSecondAfterTheStartAndOneSecondAfterBeingPutBack) {
    Seconds(1.1f);
    ASSERT_TRUE(Driving(*rival));

    Game().ResetAgent(*rival);
    EXPECT_FALSE(Driving(*rival));
    FramesUntilPutBack(*rival);
    EXPECT_TRUE(Near(rival->GetTransform().Position(), rival->StartPosition()));
    EXPECT_FALSE(Driving(*rival));
    Seconds(0.8f);
    EXPECT_FALSE(Driving(*rival));
    Seconds(0.3f);
    EXPECT_TRUE(Driving(*rival));

    // A win stops the rivals, and a start still pending from a reset does not wake them up.
    Game().ResetAgent(*rival);
    FramesUntilPutBack(*rival);
    Game().WinLevel();
    Seconds(1.5f);
    EXPECT_FALSE(Driving(*rival));
}

TEST_F(Agents, ThePlayerDrivesWhileHoldingAndAPressDuringAResetIsNotReplayed) {
    Press(true);
    Frames(1);
    EXPECT_TRUE(Driving(*player));
    Press(false);
    Frames(1);
    EXPECT_FALSE(Driving(*player));

    Game().ResetAgent(*player);
    Frames(5);
    Press(true);  // reported while waiting for the reset: ignored
    Frames(1);
    EXPECT_FALSE(Driving(*player));
    FramesUntilPutBack(*player);
    Frames(5);
    EXPECT_FALSE(Driving(*player)) << "the held finger must be lifted and pressed again";

    Press(false);
    Frames(1);
    Press(true);
    Frames(1);
    EXPECT_TRUE(Driving(*player));
}

TEST_F(Agents, InputOutsideARaceDoesNotDrive) {
    Game().GameOver();
    Press(true);
    Frames(1);
    EXPECT_FALSE(Driving(*player));
}

TEST_F(Agents, ChangingTheCarReplacesTheModelAtTheCarsOrigin) {
    platform::SceneObject* first = player->currentCarObject.Get();
    ASSERT_NE(first, nullptr);
    EXPECT_EQ(first->Name(), "Model0(Clone)");

    Manager<Managers::GarageManager>().SetCar(3);
    EXPECT_TRUE(first->IsDestroyRequested()) << "the old model goes before the new one comes";
    platform::SceneObject* model = player->currentCarObject.Get();
    ASSERT_NE(model, nullptr);
    EXPECT_EQ(model->Name(), "Model3(Clone)");
    EXPECT_EQ(model->GetTransform().Parent(), &player->GetTransform());
    EXPECT_TRUE(Near(model->GetTransform().LocalPosition(), Vector3::Zero()));

    Frames(1);
    int models = 0;
    for (const platform::Transform* child : player->GetTransform().Children())
        if (child->Object().Name().starts_with("Model"))
            ++models;
    EXPECT_EQ(models, 1);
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
