// The race's score as text: the score at readiness, then every change.
#include "UI/Elements/ScoreTextUIElement.h"

#include <gtest/gtest.h>

#include "HudFixture.h"

namespace hud_test {
namespace {

using UI::Elements::ScoreTextUIElement;

TEST_F(HudTest, TheScoreTextShowsTheScoreAtReadinessAndEveryChangeAfter) {
    StartRace();
    Scores().AddScore();
    Scores().AddScore();
    ScoreTextUIElement& score = CreateReady<ScoreTextUIElement>();
    auto* text = score.Object().GetComponent<platform::ui::Text>();
    ASSERT_NE(text, nullptr);
    EXPECT_EQ(text->text, "2");
    Scores().AddScore();
    EXPECT_EQ(text->text, "3");
    Game().GameOver();
    StartRace();  // the next race starts from 0
    EXPECT_EQ(text->text, "0");
}

TEST_F(HudTest, AScoreTextTakesItsListenerAlong) {
    StartRace();
    ExpectListenersLeaveWithTheElement<ScoreTextUIElement>({[&] { return Scores().score.ListenerCount(); }},
                                                           [&] { Scores().AddScore(); });
}

}  // namespace
}  // namespace hud_test
