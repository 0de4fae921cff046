// The priority ladder of the race's cameras: the ability camera follows the ability phase, and the
// camera brain chooses between the player, zone and ability cameras during a race, in a rig built in
// code and in the game's own scene.
#include <gtest/gtest.h>

#include "CameraController.h"
#include "CamerasFixture.h"
#include "MainSceneFixture.h"
#include "VirtualCameraCollider.h"

namespace present_test {
namespace {

// No frame runs between setting a phase and reading the priority, so the controller has to change
// the camera inside the state's change notification and not in a later update.
TEST_F(Cameras, TheAbilityCameraFollowsTheAbilityPhase) {
    EXPECT_EQ(ultaCamera->Priority(), 5) << "the scene priority stays until the first phase change";
    struct Step {
        UltimateAbilityState phase;
        int expected;
    };
    // Neighbouring steps differ, so each Set after the first is a real change. Activated is left
    // once for Filling and once for WaitingActivation, and both must lower the priority.
    const Step steps[] = {
        {UltimateAbilityState::WaitingActivation, CameraController::LowPriority},
        {UltimateAbilityState::Activated, CameraController::HighPriority},
        {UltimateAbilityState::Filling, CameraController::LowPriority},
        {UltimateAbilityState::Activated, CameraController::HighPriority},
        {UltimateAbilityState::WaitingActivation, CameraController::LowPriority},
    };
    for (const Step& step : steps) {
        Ulta().pd.currentState.Set(step.phase);
        EXPECT_EQ(ultaCamera->Priority(), step.expected) << "after " << Managers::ToString(step.phase);
    }
}

// The car stays in the zone while the ability runs, so one race shows each camera taking over from
// a lower one and handing back to it: player, zone, ability, zone, player.
TEST_F(Cameras, TheBrainFilmsTheRaceWithThePlayerZoneAndAbilityCameras) {
    Game().StartGame();
    Frames(1);
    EXPECT_EQ(brain->LiveCamera(), playerCamera);

    Drive(*player, ZoneCentre);
    EXPECT_EQ(brain->LiveCamera(), zoneCamera);

    // Charge full: the ability activates by itself at the next step and is used up in 3 s.
    Ulta().pd.currentUltimateValue.Set(Ulta().OverrideChargeValue());
    // The charge is written before the phase, so the waiting phase is entered with the full value
    // already in place.
    Ulta().pd.currentState.Set(UltimateAbilityState::WaitingActivation);
    Frames(2);
    ASSERT_EQ(Ulta().pd.currentState.Get(), UltimateAbilityState::Activated);
    EXPECT_EQ(brain->LiveCamera(), ultaCamera) << "the ability overrides the zone (16 over 15)";

    // The bound of 250 frames keeps an ability that does not end from hanging the run; the
    // assertion after the loop then fails instead.
    for (int i = 0; i < 250 && Ulta().pd.currentState.Get() == UltimateAbilityState::Activated; ++i)
        Frames(1);
    ASSERT_EQ(Ulta().pd.currentState.Get(), UltimateAbilityState::Filling);
    // The phase may change late in the loop's last frame, so the brain gets one more frame to
    // choose again with the lowered priority.
    Frames(1);
    EXPECT_EQ(brain->LiveCamera(), zoneCamera) << "the car is still in the zone";

    Drive(*player, Outside);
    Frames(1);
    EXPECT_EQ(brain->LiveCamera(), playerCamera);
}

TEST_F(Cameras, ADestroyedControllerNoLongerListensToTheAbility) {
    // Other objects may listen to the same state, so the test compares the count before and after
    // instead of expecting a fixed number.
    const size_t listening = Ulta().pd.currentState.ListenerCount();
    Scene().Destroy(controller->Object());
    Frames(1);
    EXPECT_EQ(Ulta().pd.currentState.ListenerCount(), listening - 1);
    Ulta().pd.currentState.Set(UltimateAbilityState::Activated);
    // 5 is the priority the fixture gave this camera. A listener that outlived the controller
    // would have raised it to HighPriority on Activated.
    EXPECT_EQ(ultaCamera->Priority(), 5);
}

TEST_F(MainScene, TheCameraRigKeepsThePriorityLadder) {
    ASSERT_TRUE(controller->playerVirtualCamera);
    ASSERT_TRUE(controller->ultaVirtualCamera);
    EXPECT_EQ(controller->CameraTransform(), &brain->GetTransform())
        << "the controller names the brain's camera";
    // The player's camera must lie strictly between the two zone values: above a zone at rest,
    // below a zone that has been entered. An equal value would leave the choice to the brain's
    // handling of ties.
    const int player = controller->playerVirtualCamera->Priority();
    EXPECT_GT(player, VirtualCameraCollider::DefaultPriority);
    EXPECT_LT(player, VirtualCameraCollider::HighPriority);
    EXPECT_LT(controller->ultaVirtualCamera->Priority(), player);

    Level* level = Manager<Managers::LevelManager>().CurrentLevel.Get().Get();
    ASSERT_NE(level, nullptr);
    platform::Transform* zones = level->GetTransform().Find("CameraZones");
    ASSERT_NE(zones, nullptr);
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

    Ulta().pd.currentUltimateValue.Set(Ulta().OverrideChargeValue());
    Ulta().pd.currentState.Set(UltimateAbilityState::WaitingActivation);
    Frames(2);
    ASSERT_EQ(Ulta().pd.currentState.Get(), UltimateAbilityState::Activated);
    EXPECT_EQ(brain->LiveCamera(), controller->ultaVirtualCamera.Get());
    // The sky colours are compared for equality, so a change to the ability's colours has to be
    // complete within these 0.6 s.
    Seconds(0.6f);
    EXPECT_EQ(SkyColors::Now(), SkyColors::Of(*Sky().Data()->ultaColor));

    for (int i = 0; i < 1000 && Ulta().pd.currentState.Get() == UltimateAbilityState::Activated; ++i)
        Frames(1);
    Frames(1);
    // Only the ability camera is ruled out here, because the car may be inside one of the level's
    // zones by now and a zone camera would then be live.
    EXPECT_NE(brain->LiveCamera(), controller->ultaVirtualCamera.Get());
}

}  // namespace
}  // namespace present_test
