// The priority ladder of the race's cameras: zone cameras, the ability camera and the player camera,
// and the camera brain's choice between them during a race.
#include <gtest/gtest.h>

#include "CameraController.h"
#include "PresentFixture.h"
#include "VirtualCameraCollider.h"

namespace present_test {
namespace {

class Cameras : public PresentTest {
protected:
    static constexpr Vector3 ZoneCentre{0, 1, 80};
    static constexpr Vector3 Outside{0, 1, 30};

    void SetUp() override {
        Boot();
        player = &AddPlayer();
        rival = &AddRival();

        platform::SceneObject& main = Scene().CreateObject("MainCamera");
        main.AddComponent<platform::Camera>();
        brain = &main.AddComponent<platform::CameraBrain>();
        playerCamera = &AddVirtualCamera("PlayerCamera", 12);
        playerCamera->SetFollow(&player->GetTransform());
        ultaCamera = &AddVirtualCamera("UltaCamera", 5);
        zoneCamera = &AddVirtualCamera("ZoneCamera", VirtualCameraCollider::DefaultPriority);

        controller = &Scene().CreateObject("CameraController").AddComponent<CameraController>();
        controller->cameraTransform = &main;
        controller->playerVirtualCamera = playerCamera;
        controller->ultaVirtualCamera = ultaCamera;
        zone = &AddZone<VirtualCameraCollider>(
            "Zone", ZoneCentre, {20, 6, 20}, [&](VirtualCameraCollider& z) { z.virtualCamera = zoneCamera; });
        RunUntilIdle();
    }

    /// Puts `agent`'s car at `where`; the physics step of the next frame reports what it entered or left.
    void Drive(BaseAgentControl& agent, Vector3 where) {
        agent.GetTransform().SetPosition(where);
        Frames(1);
    }

    Gameplay::PlayerControl* player = nullptr;
    EnemyControl* rival = nullptr;
    platform::CameraBrain* brain = nullptr;
    platform::VirtualCamera* playerCamera = nullptr;
    platform::VirtualCamera* ultaCamera = nullptr;
    platform::VirtualCamera* zoneCamera = nullptr;
    CameraController* controller = nullptr;
    VirtualCameraCollider* zone = nullptr;
};

TEST_F(Cameras, ThePlayerEnteringAZoneRaisesItsCameraAtOnceAndLeavingLowersIt) {
    EXPECT_EQ(zoneCamera->LookAt(), &player->GetTransform())
        << "aimed at the player's car at its first frame";

    // The hooks one by one: entering raises the camera, only a stay marks the zone raised.
    platform::Collider& car = *player->Object().GetComponent<platform::Collider>();
    zone->OnZoneEnter(car);
    EXPECT_EQ(zoneCamera->Priority(), VirtualCameraCollider::HighPriority);
    EXPECT_FALSE(zone->IsEnabled());
    zone->OnZoneStay(car);
    EXPECT_TRUE(zone->IsEnabled());
    zone->OnZoneExit(car);
    EXPECT_EQ(zoneCamera->Priority(), VirtualCameraCollider::DefaultPriority);
    EXPECT_FALSE(zone->IsEnabled());

    // The same through the physics world, which reports the enter and the first stay in one step.
    Drive(*player, ZoneCentre);
    EXPECT_EQ(zoneCamera->Priority(), VirtualCameraCollider::HighPriority);
    EXPECT_TRUE(zone->IsEnabled());
    Frames(3);
    EXPECT_EQ(zoneCamera->Priority(), VirtualCameraCollider::HighPriority);

    Drive(*rival, ZoneCentre + Vector3{4, 0, 0});
    Drive(*rival, Outside + Vector3{4, 0, 0});
    EXPECT_EQ(zoneCamera->Priority(), VirtualCameraCollider::HighPriority)
        << "a rival leaving changes nothing";

    Drive(*player, Outside);
    EXPECT_EQ(zoneCamera->Priority(), VirtualCameraCollider::DefaultPriority);
    EXPECT_FALSE(zone->IsEnabled());

    Drive(*rival, ZoneCentre + Vector3{4, 0, 0});
    Frames(2);
    EXPECT_EQ(zoneCamera->Priority(), VirtualCameraCollider::DefaultPriority)
        << "a rival inside changes nothing";
}

TEST_F(Cameras, APlayerResetInsideAZoneLowersItsCameraUntilTheNextStay) {
    Drive(*player, ZoneCentre);
    Frames(1);
    Drive(*rival, ZoneCentre + Vector3{4, 0, 0});
    Game().ResetAgent(*rival);
    EXPECT_EQ(zoneCamera->Priority(), VirtualCameraCollider::HighPriority)
        << "a rival's reset changes nothing";

    Game().ResetAgent(*player);
    EXPECT_EQ(zoneCamera->Priority(), VirtualCameraCollider::DefaultPriority);
    EXPECT_FALSE(zone->IsEnabled());
    Frames(1);
    EXPECT_EQ(zoneCamera->Priority(), VirtualCameraCollider::HighPriority) << "still inside: raised again";
    EXPECT_TRUE(zone->IsEnabled());
}

TEST_F(Cameras, TheAbilityCameraFollowsTheAbilityPhase) {
    EXPECT_EQ(ultaCamera->Priority(), 5) << "the scene priority stays until the first phase change";
    struct Step {
        UltimateAbilityState phase;
        int expected;
    };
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

TEST_F(Cameras, TheBrainFilmsTheRaceWithThePlayerZoneAndAbilityCameras) {
    Game().StartGame();
    Frames(1);
    EXPECT_EQ(brain->LiveCamera(), playerCamera);

    Drive(*player, ZoneCentre);
    EXPECT_EQ(brain->LiveCamera(), zoneCamera);

    // Charge full: the ability activates by itself at the next step and is used up in 3 s.
    Ulta().pd.currentUltimateValue.Set(Ulta().OverrideChargeValue());
    Ulta().pd.currentState.Set(UltimateAbilityState::WaitingActivation);
    Frames(2);
    ASSERT_EQ(Ulta().pd.currentState.Get(), UltimateAbilityState::Activated);
    EXPECT_EQ(brain->LiveCamera(), ultaCamera) << "the ability overrides the zone (16 over 15)";

    for (int i = 0; i < 250 && Ulta().pd.currentState.Get() == UltimateAbilityState::Activated; ++i)
        Frames(1);
    ASSERT_EQ(Ulta().pd.currentState.Get(), UltimateAbilityState::Filling);
    Frames(1);
    EXPECT_EQ(brain->LiveCamera(), zoneCamera) << "the car is still in the zone";

    Drive(*player, Outside);
    Frames(1);
    EXPECT_EQ(brain->LiveCamera(), playerCamera);
}

TEST_F(Cameras, ADestroyedControllerNoLongerListensToTheAbility) {
    const size_t listening = Ulta().pd.currentState.ListenerCount();
    Scene().Destroy(controller->Object());
    Frames(1);
    EXPECT_EQ(Ulta().pd.currentState.ListenerCount(), listening - 1);
    Ulta().pd.currentState.Set(UltimateAbilityState::Activated);
    EXPECT_EQ(ultaCamera->Priority(), 5);
}

}  // namespace
}  // namespace present_test
