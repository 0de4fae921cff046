// The level strip: the level numbers and an empty bar at each race start, then the share of the score.
#include "UI/Elements/ProgressBarUIElement.h"

#include <gtest/gtest.h>

#include "HudFixture.h"

namespace hud_test {
namespace {

using UI::Elements::ProgressBarUIElement;

TEST_F(HudTest, ARaceAtLevelFourShowsFourAndFiveAndAnEmptyBarThatFollowsEveryScore) {
    Progress().progressLevel.Set(4);  // 4 / 3 + 10 = 11 points pass the level
    ProgressBarUIElement& earlier = CreateReady<ProgressBarUIElement>();
    ASSERT_TRUE(earlier.progressImage);
    earlier.progressImage->SetFillAmount(0.6f);  // what a race before left

    StartRace();
    ProgressBarUIElement& inRace = CreateReady<ProgressBarUIElement>();  // ready in Start
    for (ProgressBarUIElement* bar : {&earlier, &inRace}) {
        SCOPED_TRACE(bar == &earlier ? "created before the race" : "created in the race");
        EXPECT_EQ(TextOf(bar->currentLevelText), "4");
        EXPECT_EQ(TextOf(bar->nextLevelText), "5");
        EXPECT_EQ(bar->progressImage->fillAmount, 0);
    }
    for (int score = 1; score <= 3; ++score) {
        Scores().AddScore();
        for (ProgressBarUIElement* bar : {&earlier, &inRace})
            EXPECT_FLOAT_EQ(bar->progressImage->fillAmount, score / 11.0f) << "score " << score;
    }
}

TEST_F(HudTest, AProgressBarTakesItsScoreListenerAlong) {
    StartRace();
    ExpectListenersLeaveWithTheElement<ProgressBarUIElement>({[&] { return Scores().score.ListenerCount(); }},
                                                             [&] { Scores().AddScore(); });
}

}  // namespace
}  // namespace hud_test
