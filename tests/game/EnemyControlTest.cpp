// The rivals: when they drive, and which of them a level with too few spawn points keeps out.
#include <gtest/gtest.h>

#include "AgentsFixture.h"
#include "platform/log.h"
#include "platform/resources.h"

namespace rules_test {
namespace {

TEST_F(Agents, ALevelWithTooFewRivalSpawnPointsIsReportedAndKeepsTheExtraRivalsOut) {
    platform::log::Capture log;
    platform::TemplateRef templ = engine->Resources().LoadTemplate("Prefabs/Broken/ShortLevel");
    Level* level = platform::Instantiate(templ, Scene()).GetComponent<Level>();
    ASSERT_NE(level, nullptr);
    EXPECT_EQ(log.CountContaining("has 3 rivals but only 1 usable enemySpawnPoints"), 1);
    EnemyControl& second = AddRival(1);
    rival->UpdateEnemyWithLevel(*level);
    second.UpdateEnemyWithLevel(*level);
    EXPECT_TRUE(rival->Object().ActiveSelf());
    EXPECT_FALSE(second.Object().ActiveSelf());
}

TEST_F(Agents, ARivalDrivesOneSecondAfterTheStartAndOneSecondAfterBeingPutBack) {
    Seconds(1.1f);
    ASSERT_TRUE(Driving(*rival));

    Game().ResetAgent(*rival);
    EXPECT_FALSE(Driving(*rival));
    FramesUntilPutBack(*rival);
    EXPECT_TRUE(Near(rival->GetTransform().Position(), rival->StartPosition()));
    EXPECT_FALSE(Driving(*rival));
    Seconds(0.8f);
    EXPECT_FALSE(Driving(*rival));
    Seconds(0.3f);
    EXPECT_TRUE(Driving(*rival));

    // A win stops the rivals, and a start still pending from a reset does not wake them up.
    Game().ResetAgent(*rival);
    FramesUntilPutBack(*rival);
    Game().WinLevel();
    Seconds(1.5f);
    EXPECT_FALSE(Driving(*rival));
}

}  // namespace
}  // namespace rules_test
