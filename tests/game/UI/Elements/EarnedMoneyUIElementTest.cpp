// The won reward on the win panel: "+{0}" with the live level's reward, written once.
#include "UI/Elements/EarnedMoneyUIElement.h"

#include <gtest/gtest.h>

#include "HudFixture.h"
#include "Managers/LevelManager.h"

namespace hud_test {
namespace {

using UI::Elements::EarnedMoneyUIElement;

TEST_F(HudTest, TheEarnedMoneyCaptionShowsTheLevelsRewardWithAPlus) {
    StartRace();
    Level* level = Manager<Managers::LevelManager>().CurrentLevel.Get().Get();
    ASSERT_NE(level, nullptr);
    level->moneyReward = 50;
    Game().WinLevel();  // the win panel makes the caption
    EarnedMoneyUIElement& earned = CreateReady<EarnedMoneyUIElement>();
    EXPECT_EQ(TextOf(earned.text), "+50");
    level->moneyReward = 80;
    Frames(1);
    EXPECT_EQ(TextOf(earned.text), "+50") << "written once";
}

}  // namespace
}  // namespace hud_test
