// Wins, losses and hits: GameManager with the level, progress, money and haptics.
#include <gtest/gtest.h>

#include <vector>

#include "RaceFlowFixture.h"
#include "platform/log.h"

namespace rules_test {
namespace {

TEST_F(RaceFlow, EachWinRemovesTheLastRivalAndPaysAndOnlyTheLastRaisesTheProgressLevel) {
    // Progress level 1 of four templates is the level with index 1: three rivals, 55 a win.
    Level& level = LiveLevel();
    ASSERT_EQ(level.index, 1);
    ASSERT_EQ(level.enemyCount, 3);
    const platform::Handle<Level> first(&level);

    struct Race {
        bool win;
        std::vector<bool> racing;  // which rivals take part in this race
        int enemyCountAfter, winsAfter, progressAfter;
    };
    const std::vector<Race> races = {
        {true, {true, true, true}, 2, 1, 1},
        {false, {true, true, false}, 2, 1, 1},  // a loss gives the beaten rival no second chance
        {true, {true, true, false}, 1, 2, 1},
        {true, {true, false, false}, 0, 3, 2},
    };
    auto& money = Manager<Managers::MoneyManager>().playerData.money;
    auto& progress = Manager<Managers::ProgressManager>().progressLevel;
    for (size_t i = 0; i < races.size(); ++i) {
        SCOPED_TRACE("race " + std::to_string(i + 1));
        Game().StartGame();
        ASSERT_EQ(Levels().CurrentLevel.Get(), first) << "the level object stays while its rivals remain";
        EXPECT_EQ(Racing(), races[i].racing);
        Frames(3);
        if (races[i].win) {
            Game().WinLevel();
            EXPECT_EQ(Game().gameState.Get(), State::LevelPass);
        } else {
            Game().GameOver();
        }
        EXPECT_EQ(level.enemyCount, races[i].enemyCountAfter);
        EXPECT_EQ(level.TotalEnemyCount, 3);
        EXPECT_EQ(money.Get(), races[i].winsAfter * level.moneyReward);
        EXPECT_EQ(progress.Get(), races[i].progressAfter);
        Frames(3);
    }
    EXPECT_EQ(engine->Prefs().GetInt("Money", -1), 3 * level.moneyReward);
    EXPECT_EQ(engine->Prefs().GetInt("ProgressLevel", -1), 2);

    // The next start builds the level of progress level 2 and lets the beaten one go.
    Game().StartGame();
    EXPECT_EQ(LiveLevel().index, 2);
    EXPECT_EQ(Racing(), (std::vector<bool>{true, true, false}));
    Frames(1);
    EXPECT_FALSE(first) << "the old level object is destroyed at the end of the frame";
}

TEST_F(RaceFlow, AHitOnThePlayerVibratesBeforeAnyListenerRunsAndAHitOnARivalDoesNot) {
    platform::log::Capture log;
    std::vector<int> failuresSeenByListener;
    Game().OnAgentReset.Add(
        [&](BaseAgentControl&) { failuresSeenByListener.push_back(log.Count("[Haptics] Failure")); });

    Game().ResetAgent(*rivals[0]);
    Game().ResetAgent(*player);
    EXPECT_EQ(failuresSeenByListener, (std::vector<int>{0, 1}));
    EXPECT_EQ(log.Count("[Haptics] Failure"), 1);
}

}  // namespace
}  // namespace rules_test
