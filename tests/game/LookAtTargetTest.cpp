// Objects that face a target: the turn itself, the main camera as target, and the rivals' name labels in
// the game's own scene.
#include <gtest/gtest.h>

#include "CameraController.h"
#include "GameAgentsHolder.h"
#include "LookAtTarget.h"
#include "MainSceneFixture.h"
#include "platform/text.h"

namespace present_test {
namespace {

/// An object facing a target, both in a scene of their own.
struct Facing {
    platform::Scene scene;
    platform::SceneObject& target = scene.CreateObject("Target");
    platform::SceneObject& self = scene.CreateObject("Self");
    LookAtTarget& look = self.AddComponent<LookAtTarget>();
};

TEST(LookAtTarget, TurnsTheForwardAxisTowardTheTargetOrAwayFromItWithInverseZ) {
    struct Case {
        Vector3 own, target;
        bool inverseZ;
        Vector3 forward;
    };
    const float h = std::sqrt(0.5f);
    const Case cases[] = {
        {{0, 0, 0}, {10, 0, 0}, false, {1, 0, 0}},   {{0, 0, 0}, {10, 0, 0}, true, {-1, 0, 0}},
        {{2, 1, 3}, {2, 6, 8}, false, {0, h, h}},    {{2, 1, 3}, {2, 6, 8}, true, {0, -h, -h}},
        {{5, 0, 5}, {5, 0, -20}, false, {0, 0, -1}}, {{5, 0, 5}, {5, 0, -20}, true, {0, 0, 1}},
    };
    for (const Case& c : cases) {
        Facing f;
        f.self.GetTransform().SetPosition(c.own);
        f.target.GetTransform().SetPosition(c.target);
        f.look.target = &f.target;
        f.look.inverseZ = c.inverseZ;
        f.look.OnFrame();
        const Vector3 forward = f.self.GetTransform().Forward();
        EXPECT_NEAR(forward.x, c.forward.x, 1e-5f) << "inverseZ " << c.inverseZ;
        EXPECT_NEAR(forward.y, c.forward.y, 1e-5f) << "inverseZ " << c.inverseZ;
        EXPECT_NEAR(forward.z, c.forward.z, 1e-5f) << "inverseZ " << c.inverseZ;
        EXPECT_NEAR(f.self.GetTransform().Right().y, 0, 1e-5f) << "turned with world up: no roll";
    }
}

TEST(LookAtTarget, WithoutATargetOrStandingOnItTheObjectKeepsItsRotation) {
    Facing f;
    f.self.GetTransform().SetRotation(platform::Quaternion::Euler(0, 40, 0));
    const platform::Quaternion turned = f.self.GetTransform().Rotation();
    f.look.OnFrame();  // no target
    EXPECT_EQ(f.self.GetTransform().Rotation(), turned);
    f.look.target = &f.target;  // both at the origin: no direction to face
    f.look.OnFrame();
    EXPECT_EQ(f.self.GetTransform().Rotation(), turned);
}

TEST(LookAtTarget, LookAtCameraTakesTheMainCameraOfTheCameraControllerAtCreation) {
    platform::Scene scene;
    platform::SceneObject& camera = scene.CreateObject("MainCamera");
    camera.GetTransform().SetPosition({0, 0, -10});

    // No controller yet: reported, nothing faced, and no empty controller made on the way.
    platform::SceneObject& early = scene.CreateObject("Early");
    early.SetActive(false);
    early.AddComponent<LookAtTarget>().lookAtCamera = true;
    early.SetActive(true);
    EXPECT_FALSE(early.GetComponent<LookAtTarget>()->target);
    EXPECT_EQ(scene.FindObjectOfType<CameraController>(), nullptr);

    scene.CreateObject("CameraController").AddComponent<CameraController>().cameraTransform = &camera;
    platform::SceneObject& label = scene.CreateObject("Label");
    label.SetActive(false);
    LookAtTarget& look = label.AddComponent<LookAtTarget>();
    look.lookAtCamera = true;
    look.inverseZ = true;  // forward points from the camera through the label
    label.SetActive(true);
    ASSERT_EQ(look.target.Get(), &camera);
    look.OnFrame();
    EXPECT_NEAR(label.GetTransform().Forward().z, 1.0f, 1e-5f);
}

TEST_F(MainScene, RivalNamesTurnTheirBacksToTheMainCamera) {
    // a label is read looking along its +Z, so a name the camera can read points away from it
    Game().StartGame();
    Seconds(2.0f);
    auto* holder = Scene().FindObjectOfType<GameAgentsHolder>();
    ASSERT_NE(holder, nullptr);
    int labels = 0;
    for (const auto& enemy : holder->enemyControls) {
        platform::TextLabel* label = enemy->nicknameText.Get();
        ASSERT_NE(label, nullptr);
        EXPECT_FALSE(label->faceCamera);
        const auto* look = label->Object().GetComponent<LookAtTarget>();
        ASSERT_NE(look, nullptr) << label->Object().Name();
        EXPECT_EQ(look->target.Get(), &brain->Object());
        if (!label->Object().ActiveInHierarchy())
            continue;  // a rival this level races without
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
