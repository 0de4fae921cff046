// The game's own scene and levels: its camera rig keeps the priority ladder, and the brain films a race
// with the player camera, hands over to the ability camera and back.
#include <gtest/gtest.h>

#include "CameraController.h"
#include "LookAtTarget.h"
#include "PresentFixture.h"
#include "VirtualCameraCollider.h"
#include "game_types.h"
#include "platform/log.h"
#include "platform/text.h"

namespace present_test {
namespace {

// Boot() isn't called here: the managers have to come from the loaded scene, and RunUntilIdle
// throws if the GameManager is missing.
class MainScene : public PresentTest {
protected:
    void SetUp() override {
        // Opened before the engine exists, so errors logged during start-up, loading and the first
        // frames all count in the check at the end.
        platform::log::Capture log;
        platform::EngineSettings settings;
        settings.assetsDir = HOLDRACE_TEST_ASSETS;
        settings.headless = true;
        settings.types = gametest::GameTypes();
        engine = std::make_unique<platform::Engine>(settings);
        ASSERT_TRUE(engine->LoadScene("Scenes/Main"));
        RunUntilIdle();
        Frames(1);  // the level's zones reach their first frame
        controller = Scene().FindObjectOfType<CameraController>();
        brain = Scene().FindObjectOfType<platform::CameraBrain>();
        // A fatal failure in SetUp skips the test body, so the tests can use both pointers without
        // checking them again.
        ASSERT_NE(controller, nullptr);
        ASSERT_NE(brain, nullptr);
        EXPECT_EQ(log.Texts(platform::LogLevel::Error), std::vector<std::string>{})
            << "the scene and its level build without an error";
    }
    // Both objects belong to the scene and are valid only while the engine lives.
    CameraController* controller = nullptr;
    platform::CameraBrain* brain = nullptr;
};

TEST_F(MainScene, TheCameraRigKeepsThePriorityLadder) {
    ASSERT_TRUE(controller->playerVirtualCamera);
    ASSERT_TRUE(controller->ultaVirtualCamera);
    EXPECT_EQ(controller->CameraTransform(), &brain->GetTransform())
        << "the controller names the brain's camera";
    // At rest the player camera outranks the zone cameras, which wait at DefaultPriority, and the
    // ability camera. HighPriority stays above it, leaving a rung for a camera that must take over
    // from the player's.
    const int player = controller->playerVirtualCamera->Priority();
    EXPECT_GT(player, VirtualCameraCollider::DefaultPriority);
    EXPECT_LT(player, VirtualCameraCollider::HighPriority);
    EXPECT_LT(controller->ultaVirtualCamera->Priority(), player);

    Level* level = Manager<Managers::LevelManager>().CurrentLevel.Get().Get();
    ASSERT_NE(level, nullptr);
    platform::Transform* zones = level->GetTransform().Find("CameraZones");
    ASSERT_NE(zones, nullptr);
    // Without this check an empty zone list would let the loop below pass with nothing tested.
    EXPECT_GT(zones->ChildCount(), 0) << "the level's bends are filmed from their zones";
    for (platform::Transform* zone : zones->Children()) {
        const auto* collider = zone->Object().GetComponent<VirtualCameraCollider>();
        ASSERT_NE(collider, nullptr);
        EXPECT_EQ(collider->virtualCamera->Priority(), VirtualCameraCollider::DefaultPriority);
    }
}

TEST_F(MainScene, TheBrainFilmsTheRaceWithThePlayerCameraAndTheAbilityCamera) {
    Game().StartGame();
    Frames(1);
    EXPECT_EQ(brain->LiveCamera(), controller->playerVirtualCamera.Get());

    // The charge is set directly instead of being earned in play, and before the state, so the
    // ability is already full when it starts waiting. It must then reach Activated by itself
    // within two frames.
    Ulta().pd.currentUltimateValue.Set(Ulta().OverrideChargeValue());
    Ulta().pd.currentState.Set(UltimateAbilityState::WaitingActivation);
    Frames(2);
    ASSERT_EQ(Ulta().pd.currentState.Get(), UltimateAbilityState::Activated);
    EXPECT_EQ(brain->LiveCamera(), controller->ultaVirtualCamera.Get());
    // 0.6 s is 30 frames. The colours are compared exactly, so the sky's change must be complete
    // by then, not just close.
    Seconds(0.6f);
    EXPECT_EQ(SkyColors::Now(), SkyColors::Of(*Sky().Data()->ultaColor));

    // The cap of 1000 frames, 20 s of virtual time, ends the loop even if the ability never
    // finishes.
    for (int i = 0; i < 1000 && Ulta().pd.currentState.Get() == UltimateAbilityState::Activated; ++i)
        Frames(1);
    Frames(1);
    // Rules out the ability camera only; which camera takes over is left open.
    EXPECT_NE(brain->LiveCamera(), controller->ultaVirtualCamera.Get());
}

TEST_F(MainScene, RivalNamesTurnTheirBacksToTheMainCamera) {
    // a label is read looking along its +Z, so a name the camera can read points away from it
    Game().StartGame();
    Seconds(2.0f);
    auto* holder = Scene().FindObjectOfType<GameAgentsHolder>();
    ASSERT_NE(holder, nullptr);
    // Counts the labels whose direction was really measured. Inactive rivals are skipped, so the
    // check after the loop fails if none was left to measure.
    int labels = 0;
    for (const auto& enemy : holder->enemyControls) {
        platform::TextLabel* label = enemy->nicknameText.Get();
        ASSERT_NE(label, nullptr);
        EXPECT_FALSE(label->faceCamera);
        const auto* look = label->Object().GetComponent<LookAtTarget>();
        ASSERT_NE(look, nullptr) << label->Object().Name();
        // Checked before the skip below, so the target must be set for inactive rivals too.
        EXPECT_EQ(look->target.Get(), &brain->Object());
        if (!label->Object().ActiveInHierarchy())
            continue;  // a rival this level races without
        // Unit vector from the camera to the label. A dot product above 0.99 with the label's
        // forward means the two directions differ by less than about 8 degrees.
        const platform::Vector3 away =
            (label->GetTransform().Position() - brain->GetTransform().Position()).Normalized();
        // turned in the frame's behaviour pass, before the camera took its step
        EXPECT_GT(platform::Vector3::Dot(label->GetTransform().Forward(), away), 0.99f);
        ++labels;
    }
    EXPECT_GE(labels, 1);
}

}  // namespace
}  // namespace present_test
