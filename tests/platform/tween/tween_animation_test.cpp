/*
 * Checks the component that plays a tween on its object's transform, first with a manager stepped
 * by hand and then through templates run by a whole engine. In the fixture tests Animate adds the
 * component with its manager, Update moves time on, and the local transform shows the result.
 * Playing also depends on the object being active, so several tests mix Pause, Play and SetActive
 * and check which of them wins. The expected positions follow from linear easing and quarter- or
 * half-second steps.
 */
#include <gtest/gtest.h>

#include <algorithm>
#include <string>
#include <typeindex>

#include "platform/engine.h"
#include "platform/log.h"
#include "platform/registry.h"
#include "platform/resources.h"
#include "platform/scene.h"
#include "platform/tween.h"
#include "platform_types.h"

using namespace platform;

namespace {

// The manager is declared first so it outlives the scene and the animations in it.
struct TweenAnimationTest : ::testing::Test {
    TweenManager tweens;
    Scene scene;

    // The manager is passed explicitly because this scene belongs to no engine that could supply
    // one.
    TweenAnimation& Animate(SceneObject& o, TweenAnimationSettings s) {
        return o.AddComponent<TweenAnimation>(s, &tweens);
    }
    // Relative, so the end value is an offset from where the object stands when the tween starts.
    // Linear easing keeps the numbers simple: 4 units in 1 s is 1 unit per quarter second.
    static TweenAnimationSettings Slide(float byX, float seconds) {
        TweenAnimationSettings s;
        s.kind = TweenAnimationKind::Move;
        s.relative = true;
        s.endValue = {byX, 0, 0};
        s.duration = seconds;
        s.ease = Ease::Linear;
        return s;
    }
    // Local, so a child's own slide can be read without the movement of its parent.
    static float X(SceneObject& o) { return o.GetTransform().LocalPosition().x; }
};

}  // namespace

TEST_F(TweenAnimationTest, SlidesByAnOffsetBackAndForth) {
    SceneObject& wall = scene.CreateObject("wall");
    wall.GetTransform().SetLocalPosition({2, 1, 0});
    TweenAnimationSettings s = Slide(4, 1.0f);
    s.loops = -1;
    s.loopType = LoopType::Yoyo;
    TweenAnimation& anim = Animate(wall, s);  // autoplay
    EXPECT_TRUE(anim.IsPlaying());

    // From 2 to 6 and back at 1 unit per update. The turns fall on the fourth and eighth updates,
    // and the ninth begins the third cycle.
    const float expected[] = {3, 4, 5, 6, 5, 4, 3, 2, 3};
    for (float x : expected) {
        tweens.Update(0.25f);
        EXPECT_NEAR(X(wall), x, 1e-5f);
    }
    // The offset has 0 for y, so the starting height must survive.
    EXPECT_FLOAT_EQ(wall.GetTransform().LocalPosition().y, 1.0f);
}

TEST_F(TweenAnimationTest, AStartTimeSetsTheLoopGoingPartWayThroughItsCycles) {
    SceneObject& wall = scene.CreateObject("wall");
    wall.GetTransform().SetLocalPosition({2, 1, 0});
    TweenAnimationSettings s = Slide(4, 1.0f);
    s.loops = -1;
    s.loopType = LoopType::Yoyo;
    s.startTime = 1.25f;  // a quarter of the way back
    Animate(wall, s);
    // At 1.25 s the wall would stand at 5, one unit back from 6, so the first update already shows
    // 4. It reaches 2 at the end of the second cycle and then turns forward.
    const float expected[] = {4, 3, 2, 3};
    for (float x : expected) {
        tweens.Update(0.25f);
        EXPECT_NEAR(X(wall), x, 1e-5f);
    }
}

TEST_F(TweenAnimationTest, PauseAllAndPlayAllReachTheObjectAndItsChildren) {
    SceneObject& obstacle = scene.CreateObject("obstacle");
    SceneObject& arm = scene.CreateObject("arm", &obstacle.GetTransform());
    SceneObject& hidden = scene.CreateObject("hidden", &arm.GetTransform());
    SceneObject& bystander = scene.CreateObject("bystander");
    Animate(obstacle, Slide(1, 1.0f));
    // The duration keeps its default, which the expected angles show to be 1 s: a quarter of 90 is
    // 22.5.
    TweenAnimationSettings turn;
    turn.kind = TweenAnimationKind::Rotate;
    turn.relative = true;
    turn.endValue = {0, 90, 0};
    turn.ease = Ease::Linear;
    TweenAnimation& armTurn = Animate(arm, turn);
    TweenAnimation& armSlide = Animate(arm, Slide(2, 1.0f));
    TweenAnimation& hiddenSlide = Animate(hidden, Slide(1, 1.0f));
    Animate(bystander, Slide(1, 1.0f));
    // Switched off before the first update, so its slide has not moved when PauseAll reaches it.
    hidden.SetActive(false);
    tweens.Update(0.25f);

    // Has to reach both animations on the arm, and the hidden grandchild although it is inactive.
    TweenAnimation::PauseAll(obstacle);
    EXPECT_FALSE(armTurn.IsPlaying());
    EXPECT_FALSE(armSlide.IsPlaying());
    // Only the bystander, which is outside the hierarchy, may move in this step: from 0.25 to 0.5.
    tweens.Update(0.25f);
    EXPECT_NEAR(X(obstacle), 0.25f, 1e-5f);
    EXPECT_NEAR(X(arm), 0.5f, 1e-5f);
    EXPECT_NEAR(arm.GetTransform().LocalEulerAngles().y, 22.5f, 1e-3f);
    EXPECT_NEAR(X(bystander), 0.5f, 1e-5f);

    hidden.SetActive(true);  // paused by PauseAll while inactive: stays paused
    EXPECT_FALSE(hiddenSlide.IsPlaying());
    TweenAnimation::PlayAll(obstacle);  // resumes each where it stood
    tweens.Update(0.25f);
    EXPECT_NEAR(X(obstacle), 0.5f, 1e-5f);
    EXPECT_NEAR(X(arm), 1.0f, 1e-5f);
    EXPECT_NEAR(arm.GetTransform().LocalEulerAngles().y, 45.0f, 1e-3f);
    EXPECT_NEAR(X(hidden), 0.25f, 1e-5f);  // it starts only now
}

TEST_F(TweenAnimationTest, DeactivationPausesAndReactivationResumesOnlyWhatWasPlaying) {
    SceneObject& parent = scene.CreateObject("parent");
    SceneObject& gate = scene.CreateObject("gate", &parent.GetTransform());
    SceneObject& held = scene.CreateObject("held", &parent.GetTransform());
    TweenAnimation& gateAnim = Animate(gate, Slide(1, 1.0f));
    TweenAnimation& heldAnim = Animate(held, Slide(1, 1.0f));
    tweens.Update(0.25f);
    // Paused by hand before the parent is switched off. Reactivation must not mistake it for an
    // animation that deactivation paused, so it stays at 0.25.
    heldAnim.Pause();

    parent.SetActive(false);
    EXPECT_FALSE(gateAnim.IsPlaying());
    tweens.Update(0.25f);
    EXPECT_NEAR(X(gate), 0.25f, 1e-5f);
    gateAnim.Play();  // asked for while inactive: waits for activation
    tweens.Update(0.25f);
    EXPECT_NEAR(X(gate), 0.25f, 1e-5f);

    parent.SetActive(true);
    tweens.Update(0.25f);
    // One step on from 0.25: the two updates made while the parent was inactive did not count.
    EXPECT_NEAR(X(gate), 0.5f, 1e-5f);
    EXPECT_NEAR(X(held), 0.25f, 1e-5f);
}

TEST_F(TweenAnimationTest, AutoplayWaitsForTheFirstActivation) {
    SceneObject& gate = scene.CreateObject("gate");
    // Must come before the component is added, or autoplay would start at once.
    gate.SetActive(false);
    Animate(gate, Slide(1, 1.0f));
    tweens.Update(0.25f);
    EXPECT_FLOAT_EQ(X(gate), 0.0f);
    gate.SetActive(true);
    tweens.Update(0.25f);
    EXPECT_NEAR(X(gate), 0.25f, 1e-5f);
}

TEST_F(TweenAnimationTest, DestroyingTheObjectOrTheComponentKillsTheTween) {
    SceneObject& hammer = scene.CreateObject("hammer");
    SceneObject& bar = scene.CreateObject("bar");
    Animate(hammer, Slide(1, 1.0f));
    TweenAnimation& barAnim = Animate(bar, Slide(1, 1.0f));
    tweens.Update(0.25f);
    EXPECT_EQ(tweens.ActiveCount(), 2);

    // Destroy only marks its target; the tweens end when FlushDestroyed carries it out.
    scene.Destroy(hammer);
    scene.Destroy(barAnim);
    scene.FlushDestroyed();
    EXPECT_EQ(tweens.ActiveCount(), 0);
    tweens.Update(0.25f);
    // The bar itself still exists, since only its component was destroyed, so its position shows
    // that the tween has stopped writing.
    EXPECT_NEAR(X(bar), 0.25f, 1e-5f);
}

TEST_F(TweenAnimationTest, RelativeTurnsCountWholeTurns) {
    SceneObject& bar = scene.CreateObject("bar");
    bar.GetTransform().SetLocalEulerAngles({0, 10, 0});
    TweenAnimationSettings s;
    s.kind = TweenAnimationKind::Rotate;
    s.relative = true;
    // As a rotation, 360 degrees equals no turn at all, so the offset has to be kept as an angle.
    // Over 2 s it makes 90 degrees per half-second update.
    s.endValue = {0, 360, 0};
    s.duration = 2.0f;
    s.ease = Ease::Linear;
    s.loops = -1;
    s.loopType = LoopType::Incremental;
    Animate(bar, s);
    // Counted from the initial 10 degrees: the fourth update completes the turn and is back at 10,
    // and the fifth goes on into the next cycle.
    const float expected[] = {100, 190, 280, 10, 100};
    for (float y : expected) {
        tweens.Update(0.5f);
        // Compares the rotations themselves, because one rotation can be written as different
        // Euler angles.
        EXPECT_NEAR(Quaternion::Angle(bar.GetTransform().LocalRotation(), Quaternion::Euler(0, y, 0)), 0.0f,
                    0.05f)
            << y;
    }
}

TEST_F(TweenAnimationTest, PlayAfterTheEndDoesNothingAndRestartPlaysFromTheOrigin) {
    SceneObject& lift = scene.CreateObject("lift");
    lift.GetTransform().SetLocalScale({1, 1, 1});
    TweenAnimationSettings s;
    s.kind = TweenAnimationKind::Scale;
    s.endValue = {2, 3, 4};
    s.duration = 0.5f;
    s.ease = Ease::Linear;
    s.delay = 0.25f;
    s.autoplay = false;
    TweenAnimation& anim = Animate(lift, s);
    // Without autoplay nothing runs before Play, not even the delay; otherwise the next check
    // would find the tween further on.
    tweens.Update(0.5f);
    EXPECT_EQ(lift.GetTransform().LocalScale(), Vector3::One());

    anim.Play();
    tweens.Update(0.5f);  // 0.25 s of delay, then half the scale
    // Halfway from 1 to 4.
    EXPECT_NEAR(lift.GetTransform().LocalScale().z, 2.5f, 1e-5f);
    tweens.Update(0.5f);
    EXPECT_EQ(lift.GetTransform().LocalScale(), (Vector3{2, 3, 4}));
    EXPECT_FALSE(anim.IsPlaying());
    anim.Play();
    tweens.Update(0.5f);
    EXPECT_EQ(lift.GetTransform().LocalScale(), (Vector3{2, 3, 4}));

    // Puts the start value back at once, before any update, and runs the delay again, so the next
    // half second gives 2.5 as before.
    anim.Restart();
    EXPECT_EQ(lift.GetTransform().LocalScale(), Vector3::One());
    tweens.Update(0.5f);
    EXPECT_NEAR(lift.GetTransform().LocalScale().z, 2.5f, 1e-5f);
}

TEST_F(TweenAnimationTest, WithoutAManagerOrEngineItLogsAndStaysStill) {
    SceneObject& gate = scene.CreateObject("gate");
    log::Capture capture;
    // No manager is passed and the scene has no engine, so there is nothing to create a tween on.
    TweenAnimation& anim = gate.AddComponent<TweenAnimation>(Slide(1, 1.0f));
    EXPECT_EQ(capture.CountContaining("'gate' has no engine"), 1);
    EXPECT_FALSE(anim.IsPlaying());
    // With no tween behind them, both calls must simply do nothing.
    anim.Pause();
    anim.Restart();
}

TEST(TweenAnimationRegistration, TemplatesCanNameTheComponentItsFieldsAndTheirValues) {
    const auto types = testsupport::PlatformTypes();
    const RecordType* type = types->Find("TweenAnimation");
    ASSERT_NE(type, nullptr);
    EXPECT_TRUE(type->IsComponent());
    EXPECT_EQ(type, types->Find<TweenAnimation>());
    auto fields = type->FieldNames();
    // The names content uses in templates; renaming a field without its registered name staying
    // the same would break those templates.
    for (const char* f : {"kind", "relative", "endValue", "duration", "ease", "loops", "loopType", "delay",
                          "startTime", "autoplay"})
        EXPECT_NE(std::find(fields.begin(), fields.end(), f), fields.end()) << f;

    const auto& eases = types->EnumNames(std::type_index(typeid(Ease)));
    // Catches an easing that was added to the enumeration but not registered.
    EXPECT_EQ(eases.size(), static_cast<size_t>(EaseCount));
    // Looks for the exact pair, so a name registered with another easing's value fails as well.
    auto named = [](const auto& names, const char* name, long long value) {
        return std::find(names.begin(), names.end(), std::pair<std::string, long long>(name, value)) !=
               names.end();
    };
    EXPECT_TRUE(named(eases, "InOutSine", static_cast<long long>(Ease::InOutSine)));
    EXPECT_TRUE(named(types->EnumNames(std::type_index(typeid(LoopType))), "Yoyo",
                      static_cast<long long>(LoopType::Yoyo)));
    EXPECT_TRUE(named(types->EnumNames(std::type_index(typeid(TweenAnimationKind))), "Rotate",
                      static_cast<long long>(TweenAnimationKind::Rotate)));
}

// Content's view: a template names the component, its fields and their values, and the engine's own
// manager drives it frame by frame. A wrong easing name is a load error that leaves the default.
TEST(TweenAnimationInEngine, TemplateAnimationsRunOnTheEnginesTweens) {
    EngineSettings settings;
    settings.assetsDir = HOLDRACE_TEST_ASSETS;
    settings.headless = true;
    Engine engine(settings);
    // Created before parsing, because the bad easing name is reported while the template is
    // loaded.
    log::Capture capture;
    TemplateRef gateTemplate = engine.Resources().ParseTemplate(R"({"name": "Gate", "components": [
        {"type": "TweenAnimation", "kind": "Move", "relative": true, "endValue": [0, 4, 0], "duration": 0.4,
         "ease": "Linear", "loops": -1, "loopType": "Yoyo"},
        {"type": "TweenAnimation", "kind": "Scale", "endValue": [1, 1, 1], "ease": "Wobbly", "autoplay": false}
    ]})",
                                                                "gate.json");
    SceneObject& gate = Instantiate(gateTemplate, engine.GetScene());
    auto animations = gate.GetComponents<TweenAnimation>();
    ASSERT_EQ(animations.size(), 2u);
    EXPECT_EQ(animations[0]->kind, TweenAnimationKind::Move);
    EXPECT_TRUE(animations[0]->relative);
    EXPECT_EQ(animations[0]->loops, -1);
    EXPECT_EQ(animations[0]->loopType, LoopType::Yoyo);
    EXPECT_EQ(animations[0]->ease, Ease::Linear);
    EXPECT_EQ(animations[1]->kind, TweenAnimationKind::Scale);
    // The bad name costs only this one field: the component is still created, and its kind and
    // autoplay are applied.
    EXPECT_EQ(animations[1]->ease, DefaultEase);
    EXPECT_FALSE(animations[1]->autoplay);
    // The path counts components from 0, so it points at the second one.
    EXPECT_EQ(capture.CountContaining("/components/1/ease"), 1);

    for (int frame = 0; frame < 10; ++frame) engine.RunFrame();  // 0.2 s of headless frames
    // 0.2 s is half of the 0.4 s duration, hence half of the 4 units.
    EXPECT_NEAR(gate.GetTransform().LocalPosition().y, 2.0f, 1e-3f);
    EXPECT_TRUE(animations[0]->IsPlaying());
    EXPECT_FALSE(animations[1]->IsPlaying());
}

TEST(TweenAnimationInEngine, ADurationOfZeroOrLessIsReportedWithItsPathAndPlaysAsOneStep) {
    EngineSettings settings;
    settings.assetsDir = std::string(HOLDRACE_TEST_DATA) + "/templates";
    settings.headless = true;
    Engine engine(settings);
    log::Capture capture;
    SceneObject& gate =
        Instantiate(engine.Resources().LoadTemplate("Broken/TimelessGate"), engine.GetScene());
    const std::string file = settings.assetsDir.generic_string() + "/Resources/Broken/TimelessGate.json";
    // Compares the complete list of warnings, so each bad duration must be reported exactly once,
    // in component order and with the path of the file it came from.
    EXPECT_EQ(
        capture.Texts(LogLevel::Warning),
        (std::vector<std::string>{
            "[TweenAnimation::Play] " + file +
                ": /components/0/duration: duration 0 is not a number of seconds above 0; using 0.02",
            "[TweenAnimation::Play] " + file +
                ": /components/1/duration: duration -1.5 is not a number of seconds above 0; using 0.02"}));
    // One headless frame lasts 0.02 s, the same as the substitute duration, so the tween ends
    // within it.
    engine.RunFrame();
    EXPECT_NEAR(gate.GetTransform().LocalScale().x, 2.0f, 1e-4f) << "one step reaches the end";
}
