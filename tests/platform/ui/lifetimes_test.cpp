// Tweens, frame routines and delayed calls of UI objects that are destroyed while they run stop
// quietly: no error, no write into a freed object.
#include <gtest/gtest.h>

#include "platform/invoke_pump.h"
#include "platform/log.h"
#include "platform/tasks.h"
#include "platform/tween.h"
#include "ui_fixture.h"

namespace platform::ui {
namespace {

using testing::UiTest;

/// A press animation like the game's: shrinks on down, grows back on up, one tween at a time.
class Squash : public Component, public PointerDownReceiver, public PointerUpReceiver {
public:
    TweenManager* tweens = nullptr;
    Tween tween;
    void To(float size) {
        tween.Kill();
        tween = tweens->LocalScaleTo(GetTransform(), {size, size, size}, 0.3f);
    }
    void OnPointerDown(PointerInfo&) override { To(0.85f); }
    void OnPointerUp(PointerInfo&) override { To(1); }
};

class Lifetimes : public UiTest {
protected:
    log::Capture capture;
    TweenManager tweens;
};

TEST_F(Lifetimes, AButtonDestroyedByItsOwnPressMidAnimationStopsItsTween) {
    SceneObject& canvas = MakeCanvas();
    SceneObject& button = MakeElement(canvas, "Button", Vector2::Half(), {0, 0}, {300, 120});
    Paint(button);
    button.AddComponent<Squash>().tweens = &tweens;
    button.AddComponent<Button>().onClick.AddListener([&] { scene.Destroy(button); });
    Layout();
    const Vector2 at = Middle(button);
    Down(at);
    tweens.Update(0.1f);
    Up(at);  // the up starts the tween back to full size, then the click destroys the button
    EXPECT_EQ(tweens.ActiveCount(), 1);
    tweens.Update(0.1f);  // still there until the end of the frame
    scene.FlushDestroyed();
    tweens.Update(0.1f);
    tweens.Update(0.3f);
    EXPECT_EQ(tweens.ActiveCount(), 0);
    EXPECT_TRUE(capture.Lines().empty());
}

TEST_F(Lifetimes, AFillingBarWhoseWindowClosesStopsFilling) {
    SceneObject& canvas = MakeCanvas();
    SceneObject& window = MakeFill(canvas, "LevelCompleteWindow");
    Image& fill = Paint(MakeElement(window, "Part", Vector2::Half(), {0, 0}, {200, 40}));
    fill.type = ImageType::Filled;
    fill.fillAmount = 0;
    Tween filling = TweenFill(tweens, fill, 1, 1);
    tweens.Update(0.5f);
    EXPECT_GT(fill.fillAmount, 0);
    scene.Destroy(window);
    scene.FlushDestroyed();
    tweens.Update(0.5f);
    EXPECT_FALSE(filling.IsActive());
    EXPECT_TRUE(capture.Lines().empty());
}

TEST_F(Lifetimes, ARoutineOrDelayedCallOfAWindowDestroyedFirstNeverRuns) {
    double now = 0;
    TaskScheduler tasks([&] { return now; });
    InvokePump pump;
    SceneObject& canvas = MakeCanvas();
    SceneObject& window = MakeFill(canvas, "WaitingEnemyWindow");
    int hides = 0;
    auto hide = [&window, &hides] {
        ++hides;
        window.SetActive(false);  // touches the window: must never run once it is gone
    };
    tasks.Start(
        [](std::function<void()> h) -> Routine {
            co_await WaitSeconds{2.0};
            h();
        }(hide),
        window.GetLifetime().Weak());
    pump.Enqueue(WhileAlive(window, hide));
    now = 1.0;
    tasks.Tick();
    scene.Destroy(window);
    scene.FlushDestroyed();
    now = 2.5;
    tasks.Tick();
    pump.Run();
    EXPECT_EQ(hides, 0);
    EXPECT_EQ(tasks.RunningCount(), 0u);
    EXPECT_TRUE(capture.Lines().empty());
}

}  // namespace
}  // namespace platform::ui
