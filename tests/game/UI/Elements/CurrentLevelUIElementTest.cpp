// The race's "Level {0}" caption: written on entering Start, not when the level changes later.
#include "UI/Elements/CurrentLevelUIElement.h"

#include <gtest/gtest.h>

#include "HudFixture.h"

namespace hud_test {
namespace {

using UI::Elements::CurrentLevelUIElement;

TEST_F(HudTest, TheLevelCaptionIsWrittenOnEnteringStartOrAtReadinessInStart) {
    Progress().progressLevel.Set(3);
    CurrentLevelUIElement& earlier = CreateReady<CurrentLevelUIElement>();
    const std::string shipped = TextOf(earlier.levelText);
    ASSERT_NE(shipped, "Level 3");
    EXPECT_EQ(TextOf(earlier.levelText), shipped) << "nothing written while idle";

    StartRace();
    EXPECT_EQ(TextOf(earlier.levelText), "Level 3");
    EXPECT_EQ(TextOf(CreateReady<CurrentLevelUIElement>().levelText), "Level 3") << "created in the race";

    Progress().IncreaseLevel();  // a level passed by score during the race
    EXPECT_EQ(TextOf(earlier.levelText), "Level 3");
}

}  // namespace
}  // namespace hud_test
