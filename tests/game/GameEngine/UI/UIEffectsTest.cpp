// The show/hide effects on the virtual clock: 0.02 s frames.
#include <gtest/gtest.h>

#include <cmath>

#include "GameEngine/UI/Effects/UIEffectFade.h"
#include "UIFixture.h"
#include "platform/ui.h"

namespace ui_test {
namespace {

using GameEngine::UI::Effects::UIEffectFade;

// Creates a window that begins fading in at once and notes the game time at which each direction
// completes.
class Fade : public UITest {
protected:
    void SetUp() override {
        window = Factory().Create<FadeWindow>(UILayer::Foreground, UIIndex::Forward);
        ASSERT_NE(window, nullptr);
        group = window->Object().GetComponent<platform::ui::UIGroup>();
        fade = window->Object().GetComponent<UIEffectFade>();
        // The handlers capture the fixture, so they store into inAt and outAt whichever test is
        // running.
        fade->FadeInCompleted.Add([this] { inAt = engine->GetTime().GameTime(); });
        fade->FadeOutCompleted.Add([this] { outAt = engine->GetTime().GameTime(); });
    }
    /// Frames until `done` holds, at most `limit` seconds' worth.
    template <class F>
    void RunUntil(F done, double limit = 3) {
        // Tests `done` before each frame, so it can return without advancing time. With the
        // default limit it gives up after 3 / 0.02 = 150 frames without failing, so the caller has
        // to check the outcome.
        for (int i = 0; i < limit / 0.02 && !done(); ++i) Frames(1);
    }

    FadeWindow* window = nullptr;
    platform::ui::UIGroup* group = nullptr;
    UIEffectFade* fade = nullptr;
    // Game time is not negative, so -1 means "not completed yet" and the tests wait for a value of
    // at least 0.
    double inAt = -1, outAt = -1;
};

TEST_F(Fade, AFadeInFromZeroTakesAboutASecondAtSpeedOneAndStopsAtTheFirstAlphaPast099) {
    const double start = engine->GetTime().GameTime();
    RunUntil([&] { return inAt >= 0; });
    ASSERT_GE(inAt, 0) << "the fade-in never completed";
    // At speed 1 each 0.02 s frame adds 0.02 alpha, so passing 0.99 takes about 50 frames, or 1 s.
    EXPECT_NEAR(inAt - start, 1.0, 0.05);
    EXPECT_GE(group->alpha, 0.99f);
    // The last step can overshoot 0.99 by at most one frame's 0.02; the extra 0.001 absorbs
    // rounding.
    EXPECT_LT(group->alpha, 0.99f + 0.021f) << "alpha is not forced to exactly 1";
}

TEST_F(Fade, HidingMidFadeGoesDownFromTheAlphaReachedAndShowingAgainDoesNotRestart) {
    Frames(20);  // about 0.4 of the way in
    const float reached = group->alpha;
    // 20 frames give roughly 0.4; the range leaves room for a frame lost at the start.
    ASSERT_GT(reached, 0.3f);
    ASSERT_LT(reached, 0.5f);

    window->Show();  // already fading in: nothing changes
    EXPECT_FLOAT_EQ(group->alpha, reached);
    Frames(1);
    EXPECT_GT(group->alpha, reached);

    const float before = group->alpha;
    window->Hide();
    // Hide takes its first step inside the call, before another frame runs, so alpha is already
    // one step lower here.
    EXPECT_NEAR(group->alpha, before - 0.02f, 1e-4) << "no jump: the first step goes down from there";
    RunUntil([&] { return outAt >= 0; });
    EXPECT_LE(group->alpha, 0.01f);
    // Hiding must cancel the running fade-in, otherwise its completion would still be announced
    // and inAt set.
    EXPECT_LT(inAt, 0) << "the fade-in was stopped, not completed";
}

// Uses the plain UITest fixture, because this window switches at once and has no fade to time.
TEST_F(UITest, AVisibilityWindowIsVisibleAndTakesTouchesUntilHiddenThenLetsThemThrough) {
    auto* window = Factory().Create<VisibleWindow>(UILayer::Foreground, UIIndex::Forward);
    ASSERT_NE(window, nullptr);
    auto* group = window->Object().GetComponent<platform::ui::UIGroup>();
    Frames(2);
    EXPECT_FLOAT_EQ(group->alpha, 1);
    EXPECT_TRUE(group->interactable);
    platform::ui::UISystem& ui = engine->UI();
    // The screen centre lies inside the window, so whatever HitTest returns there depends on the
    // window alone.
    const float cx = ui.ScreenWidth() / 2.0f, cy = ui.ScreenHeight() / 2.0f;
    EXPECT_EQ(ui.HitTest(cx, cy), &window->Object());

    window->Hide();
    Frames(1);
    EXPECT_FLOAT_EQ(group->alpha, 0);
    EXPECT_FALSE(group->interactable);
    // Alpha 0 alone would leave an invisible window that swallows touches; the hit test proves
    // that it is out of the way.
    EXPECT_EQ(ui.HitTest(cx, cy), nullptr) << "a hidden window lets touches through";
}

}  // namespace
}  // namespace ui_test
