// A button's dimmed look and its press animation.
#include <gtest/gtest.h>

#include "GameEngine/UI/Elements/BaseButton.h"
#include "UIFixture.h"
#include "platform/ui.h"

namespace ui_test {
namespace {

using GameEngine::UI::Elements::BaseButton;

// Builds one button from its template for each test. The tests drive it through injected pointer
// events or SetEnabled and read the result from the colours and the container's scale.
class Buttons : public UITest {
protected:
    void SetUp() override {
        // The element is only the handle for creation; the BaseButton under test is another
        // component on the same object.
        element = Factory().Create<ProbeButton>(UILayer::Foreground, UIIndex::Forward);
        ASSERT_NE(element, nullptr);
        button = element->Object().GetComponent<BaseButton>();
        ASSERT_NE(button, nullptr);
        Frames(2);
    }
    // The animation scales mainContainer, not the button's own object; x stands for the whole
    // scale here.
    float Scale() const { return button->mainContainer->LocalScale().x; }
    void Pointer(platform::ui::PointerInput::Kind kind, float x, float y) {
        engine->UI().InjectPointer({kind, 7, x, y});
    }

    ProbeButton* element = nullptr;
    BaseButton* button = nullptr;
};

TEST_F(Buttons, DisablingDimsForegroundAndBackgroundAndGreysBackground2EnablingRestoresThem) {
    button->SetEnabled(false);
    // Dimming writes only the alpha of these two graphics. background2 is treated the other way
    // round: its colour turns grey and its alpha stays 1.
    EXPECT_FLOAT_EQ(button->foreground->color.a, 0.25f);
    EXPECT_FLOAT_EQ(button->background->color.a, 0.25f);
    EXPECT_FLOAT_EQ(button->foreground->color.g, 0.8f) << "red, green and blue stay";
    EXPECT_EQ(button->background2->color, (platform::Color{0.5f, 0.5f, 0.5f, 1}));

    button->SetEnabled(true);
    EXPECT_FLOAT_EQ(button->foreground->color.a, 1);
    EXPECT_FLOAT_EQ(button->background->color.a, 1) << "whatever the alpha was before (0.5)";
    EXPECT_EQ(button->background2->color, (platform::Color{1, 1, 1, 1}));
}

TEST_F(Buttons, PressingShrinksItDraggingOffGrowsItBackIn03SecondsAndAPressMidwayShrinksFromThere) {
    auto at = engine->UI().ScreenPoint(*element->Object().GetComponent<platform::ui::RectLayout>());
    ASSERT_TRUE(at);
    using Kind = platform::ui::PointerInput::Kind;
    Pointer(Kind::Down, at->x, at->y);
    // Frames last 0.02 s, so 20 of them give the press 0.4 s to settle at its final 0.85.
    Frames(20);
    EXPECT_NEAR(Scale(), 0.85f, 1e-3);

    Pointer(Kind::Move, 2, 2);  // off the button: exit
    Frames(5);                  // 0.1 s of the 0.3 s way back
    const float midway = Scale();
    // Wide bounds on purpose: they show that the scale is between both ends without fixing the
    // easing curve.
    EXPECT_GT(midway, 0.86f);
    EXPECT_LT(midway, 0.99f);
    // 5 + 10 frames of 0.02 s make up the full 0.3 s.
    Frames(10);
    EXPECT_NEAR(Scale(), 1.0f, 1e-3) << "full size 0.3 s after leaving";

    // Ends the first press away from the button, so that the next Down starts a new one.
    Pointer(Kind::Up, 2, 2);
    Frames(1);
    Pointer(Kind::Down, at->x, at->y);
    // Only 0.06 s of shrinking, so the release comes while the press animation is still under way.
    Frames(3);
    Pointer(Kind::Up, at->x, at->y);  // a new tween from the scale reached, no jump
    const float reached = Scale();
    EXPECT_LT(reached, 1.0f);
    Frames(1);
    EXPECT_GT(Scale(), reached);
    // A gain below 0.05 in one frame shows growth from the scale reached, not a snap to full size.
    EXPECT_LT(Scale() - reached, 0.05f);
}

TEST_F(Buttons, AButtonDestroyedMidAnimationStopsItQuietly) {
    auto at = engine->UI().ScreenPoint(*element->Object().GetComponent<platform::ui::RectLayout>());
    ASSERT_TRUE(at);
    engine->UI().InjectPointer({platform::ui::PointerInput::Kind::Down, 8, at->x, at->y});
    // 0.04 s into the press the scale is still being animated when its target goes away.
    Frames(2);
    Scene().Destroy(element->Object());
    Frames(20);
    EXPECT_EQ(log.CountContaining("[TweenManager]"), 0);
    // The animation has to be dropped together with its button: no tween is left running and the
    // tween manager logs nothing about a lost target.
    EXPECT_EQ(engine->Tweens().ActiveCount(), 0);
}

}  // namespace
}  // namespace ui_test
