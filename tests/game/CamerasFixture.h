// A race's camera rig built in code: the player's car and a rival, the brain on the main camera, the
// player, ability and zone cameras, the camera controller and one camera zone; the game idle.
#pragma once

#include <gtest/gtest.h>

#include "CameraController.h"
#include "VirtualCameraCollider.h"
#include "present_fixture.h"

namespace present_test {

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

}  // namespace present_test
