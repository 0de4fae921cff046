// The best score as text: "Best score: " and the stored high score, following it.
#include "UI/Elements/HighscoreTextUIElement.h"

#include <gtest/gtest.h>

#include "HudFixture.h"

namespace hud_test {
namespace {

using UI::Elements::HighscoreTextUIElement;

TEST_F(HudTest, TheHighscoreTextReadsBestScoreAndTheStoredValue) {
    HighscoreTextUIElement& best = CreateReady<HighscoreTextUIElement>();
    auto* text = best.Object().GetComponent<platform::ui::Text>();
    ASSERT_NE(text, nullptr);
    EXPECT_EQ(text->text, "Best score: 0") << "a new player's";
    // No frame runs between the set and the check, so the text must change inside the call to Set.
    Scores().highScore.Set(42);
    EXPECT_EQ(text->text, "Best score: 42");

    // An element made after the change must read the stored value by itself, since no further
    // change will notify it.
    HighscoreTextUIElement& later = CreateReady<HighscoreTextUIElement>();
    EXPECT_EQ(later.Object().GetComponent<platform::ui::Text>()->text, "Best score: 42");
}

TEST_F(HudTest, AHighscoreTextTakesItsListenerAlong) {
    // The high score is the one value watched, so a single count is passed.
    ExpectListenersLeaveWithTheElement<HighscoreTextUIElement>(
        {[&] { return Scores().highScore.ListenerCount(); }}, [&] { Scores().highScore.Set(7); });
}

}  // namespace
}  // namespace hud_test
