// Virtual cameras and the camera brain, headless: no window, no GL.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "platform/camera.h"
#include "platform/render.h"
#include "platform/scene.h"

namespace platform {
namespace {

constexpr float Frame = 0.02f;

/// A main camera with a brain and named virtual cameras standing still at known places.
class CameraRig : public ::testing::Test {
protected:
    // Camera and brain sit on the same object, so the tests read the pose the brain produces from
    // the transform of camera_.
    CameraRig() {
        SceneObject& main = scene_.CreateObject("Main Camera");
        camera_ = &main.AddComponent<Camera>();
        brain_ = &main.AddComponent<CameraBrain>();
    }
    // Runs no update itself: the new camera can become live at the next Step, so a test may add
    // several and let them compete in one update.
    VirtualCamera& Add(const std::string& name, int priority, Vector3 at) {
        SceneObject& o = scene_.CreateObject(name);
        o.GetTransform().SetPosition(at);
        auto& v = o.AddComponent<VirtualCamera>();
        v.SetPriority(priority);
        return v;
    }
    // Gives a name even when no camera is live, so a failed comparison prints readable text and a
    // null is not dereferenced.
    std::string Live() {
        VirtualCamera* v = brain_->LiveCamera();
        return v ? v->Object().Name() : "none";
    }
    // Passes the time straight to the presentation update, which lets a test cross half a blend in
    // one call instead of many frames.
    void Step(float seconds = Frame) { UpdatePresentation(scene_, seconds); }

    // The scene owns the objects; the two pointers below are borrowed and hold as long as the main
    // camera's object exists.
    Scene scene_;
    Camera* camera_;
    CameraBrain* brain_;
};

// With no earlier live camera there is nothing to blend from, so a single 0.02 s frame must
// already put the camera at its goal.
TEST_F(CameraRig, FirstLiveCameraIsCutToAtOnce) {
    Add("Player", 12, {1, 2, 3});
    Step();
    EXPECT_EQ(Live(), "Player");
    EXPECT_FALSE(brain_->IsBlending());
    EXPECT_EQ(camera_->GetTransform().Position(), Vector3(1, 2, 3));
}

// The game's ladder: player camera 12 from the scene, zone cameras 10 / 15, ability camera 0 / 16.
TEST_F(CameraRig, HighestPriorityIsLiveThroughTheGamesLadder) {
    VirtualCamera& player = Add("Player", 12, {0, 3, -7});
    VirtualCamera& zone = Add("Zone", 10, {5, 3, 0});
    VirtualCamera& ability = Add("Ability", 0, {0, 8, 0});
    (void)player;
    // The rows run in order on the same scene, so every change builds on the ones before it. In
    // the last two rows Zone rises to 15 beneath Ability at 16 and stays hidden, then takes over
    // from it, ahead of Player at 12, when Ability falls to 0.
    struct Change {
        VirtualCamera* camera;
        int priority;
        const char* live;
    } steps[] = {
        {nullptr, 0, "Player"}, {&zone, 15, "Zone"},       {&ability, 16, "Ability"}, {&ability, 0, "Zone"},
        {&zone, 10, "Player"},  {&ability, 16, "Ability"}, {&zone, 15, "Ability"},    {&ability, 0, "Zone"},
    };
    for (const Change& c : steps) {
        if (c.camera)
            c.camera->SetPriority(c.priority);
        // One frame is far shorter than a blend, so these changes arrive while blends still run.
        // The live camera is the one being blended to, named from the first frame on.
        Step();
        EXPECT_EQ(Live(), c.live) << "after setting " << (c.camera ? c.camera->Object().Name() : "nothing")
                                  << " to " << c.priority;
    }
}

// Ties go by recency. A priority counts as changed when it differs from the value last seen, while
// enabling counts even if no update runs between switching off and on.
TEST_F(CameraRig, EqualPrioritiesGoToTheMostRecentlyChangedOrEnabled) {
    VirtualCamera& a = Add("A", 10, {});
    VirtualCamera& b = Add("B", 5, {});
    Step();
    EXPECT_EQ(Live(), "A");
    b.SetPriority(10);  // raised last
    Step();
    EXPECT_EQ(Live(), "B");
    a.SetPriority(10);  // the same value again is no change
    Step();
    EXPECT_EQ(Live(), "B");
    a.priority = 11;  // a direct write of the field counts too
    // No Step runs between the two writes, so the 11 is never observed and A does not become the
    // most recent.
    a.priority = 10;
    Step();
    EXPECT_EQ(Live(), "B") << "back to the value it had: no change was seen";
    a.SetEnabled(false);
    a.SetEnabled(true);  // enabled last
    Step();
    EXPECT_EQ(Live(), "A");
    b.priority = 12;
    // Again unseen between updates, so B gains no recency and A would keep winning the tie. What
    // hands over to B is the deactivated object alone.
    b.priority = 10;
    a.Object().SetActive(false);
    Step();
    EXPECT_EQ(Live(), "B") << "an inactive object's camera is never live";
}

TEST_F(CameraRig, BlendsToANewLiveCameraOverHalfASecond) {
    Add("From", 10, {0, 0, 0});
    VirtualCamera& to = Add("To", 5, {10, 0, 0});
    to.fieldOfView = 40;
    // The middle value of 50 checked below needs a blend that starts at 60 and ends at 40.
    camera_->fieldOfView = 60;
    Step();
    ASSERT_EQ(Live(), "From");
    to.SetPriority(20);
    // The update that switches cameras starts the blend without spending its own 0.02 s on it:
    // progress is 0 and the camera has not moved. That is why the next 0.25 s lands on exactly
    // half.
    Step();
    EXPECT_TRUE(brain_->IsBlending());
    EXPECT_FLOAT_EQ(brain_->BlendProgress(), 0.0f);
    ASSERT_NE(brain_->PreviousCamera(), nullptr);
    EXPECT_EQ(brain_->PreviousCamera()->Object().Name(), "From");
    EXPECT_EQ(camera_->GetTransform().Position(), Vector3(0, 0, 0));

    Step(0.25f);
    EXPECT_FLOAT_EQ(brain_->BlendProgress(), 0.5f);
    // 0.25 s of 0.5 s is progress 0.5, which a symmetric easing leaves at 0.5, so x is halfway
    // from 0 to 10. At other moments the eased position need not match the linear progress.
    EXPECT_NEAR(camera_->GetTransform().Position().x, 5.0f, 1e-4f);  // eased, symmetric about the middle
    EXPECT_NEAR(camera_->fieldOfView, 50.0f, 1e-4f);

    Step(0.25f);
    EXPECT_FALSE(brain_->IsBlending());
    EXPECT_EQ(brain_->PreviousCamera(), nullptr);
    EXPECT_FLOAT_EQ(brain_->BlendProgress(), 1.0f);
    EXPECT_NEAR(camera_->GetTransform().Position().x, 10.0f, 1e-4f);
    EXPECT_FLOAT_EQ(camera_->fieldOfView, 40.0f);
}

TEST_F(CameraRig, AnInterruptedBlendStartsFromWhereTheCameraIs) {
    Add("A", 10, {0, 0, 0});
    VirtualCamera& b = Add("B", 5, {10, 0, 0});
    VirtualCamera& c = Add("C", 5, {10, 10, 0});
    Step();
    b.SetPriority(20);
    Step();
    Step(0.25f);
    // About (5, 0, 0), halfway from A to B. The blend to C has to start here; starting from B's
    // own place would make the picture jump by five units.
    const Vector3 midway = camera_->GetTransform().Position();
    c.SetPriority(30);
    Step();
    EXPECT_EQ(Live(), "C");
    EXPECT_EQ(camera_->GetTransform().Position(), midway);
    Step(0.5f);
    EXPECT_EQ(camera_->GetTransform().Position(), Vector3(10, 10, 0));
}

TEST_F(CameraRig, LiveCameraDestroyedHandsOverToTheNext) {
    Add("Player", 12, {});
    VirtualCamera& zone = Add("Zone", 15, {});
    Step();
    ASSERT_EQ(Live(), "Zone");
    scene_.Destroy(zone.Object());
    // Destroy is a request that the flush completes, so by the next Step the camera that was live
    // no longer exists and the brain has to choose again without touching it.
    scene_.FlushDestroyed();
    Step();
    EXPECT_EQ(Live(), "Player");
}

TEST_F(CameraRig, FollowsAndAimsAtTargets) {
    SceneObject& car = scene_.CreateObject("Car");
    car.GetTransform().SetPosition({10, 0, 20});
    car.GetTransform().SetEulerAngles({0, 90, 0});  // heading +X
    VirtualCamera& chase = Add("Chase", 12, {});
    chase.SetFollow(&car.GetTransform());
    chase.SetLookAt(&car.GetTransform());
    chase.followOffset = {0, 3, -6};
    chase.lookAtOffset = {0, 1, 0};
    Step();  // first update: straight to the targets, no damping
    Vector3 at = chase.GetTransform().Position();
    // The offset turns with the target: a yaw of 90 degrees takes (0, 3, -6) to (-6, 3, 0), and
    // adding the car's (10, 0, 20) gives (4, 3, 20).
    EXPECT_NEAR(at.x, 4, 1e-4f);
    EXPECT_NEAR(at.y, 3, 1e-4f);
    EXPECT_NEAR(at.z, 20, 1e-4f);
    Vector3 aim = chase.GetTransform().Forward();
    Vector3 wanted = (Vector3{10, 1, 20} - at).Normalized();
    // Both vectors have unit length, so a dot product of 1 means they point the same way.
    EXPECT_NEAR(Vector3::Dot(aim, wanted), 1.0f, 1e-4f);

    // Damped: after one time constant about 63 % of a jump is made up.
    chase.positionDamping = 0.5f;
    car.GetTransform().Translate({10, 0, 0});
    Step(0.5f);
    // The goal jumps from x = 4 to x = 14. After 0.5 s with a damping of 0.5, a share of exp(-1)
    // of the gap remains, which puts the camera at about 10.32.
    EXPECT_NEAR(chase.GetTransform().Position().x, 4 + 10 * (1 - std::exp(-1.0f)), 1e-3f);
    EXPECT_EQ(camera_->GetTransform().Position(), chase.GetTransform().Position());

    scene_.Destroy(car);
    scene_.FlushDestroyed();
    // The virtual camera must report null for a destroyed target, not keep a pointer to freed
    // memory.
    EXPECT_EQ(chase.Follow(), nullptr);
    const Vector3 before = chase.GetTransform().Position();
    Step();
    EXPECT_EQ(chase.GetTransform().Position(), before) << "a gone target leaves the camera where it was";
}

}  // namespace
}  // namespace platform
