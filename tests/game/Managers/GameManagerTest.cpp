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

// The win against a level's last rival changes two saved values, the progress level and the money.
// Whatever the store manages to commit, the save file holds both of them or neither.
struct SaveOutcome {
    const char* name;
    int commitsAllowed;  // commits the store makes before the disk is full
};

class RaceResultSave : public RulesTest, public ::testing::WithParamInterface<SaveOutcome> {
protected:
    void SetUp() override {
        Boot(saves.Path());
        AddPlayer();
        AddRival(0);
        RunUntilIdle();
    }
    TempDir saves;
};

TEST_P(RaceResultSave, TheFileHoldsTheWholeResultOfAWinOrNoneOfIt) {
    Game().StartGame();
    Frames(3);
    LiveLevel().enemyCount = 1;  // the race against the level's last rival
    const int reward = LiveLevel().moneyReward;
    int commits = 0;
    engine->Prefs().SetCommitFilter([&] { return commits++ < GetParam().commitsAllowed; });

    Game().WinLevel();
    EXPECT_EQ(Manager<Managers::ProgressManager>().progressLevel.Get(), 2)
        << "the game goes on with its values";
    EXPECT_EQ(Manager<Managers::MoneyManager>().playerData.money.Get(), reward);
    const bool saved = engine->Prefs().IsSaved();
    StopEngine();  // the filter still stands: the store's last try at closing counts as a commit too

    platform::KeyValueStore file(saves.Path());
    const int level = file.GetInt("ProgressLevel", 1), money = file.GetInt("Money", 0);
    EXPECT_TRUE((level == 1 && money == 0) || (level == 2 && money == reward))
        << "half a race result: progress level " << level << ", money " << money;
    EXPECT_EQ(level == 2, GetParam().commitsAllowed > 0);
    EXPECT_EQ(saved, level == 2);
}

INSTANTIATE_TEST_SUITE_P(Disks, RaceResultSave,
                         ::testing::Values(SaveOutcome{"FullFromTheStart", 0},
                                           SaveOutcome{"FullAfterOneCommit", 1}),
                         [](const auto& info) { return std::string(info.param.name); });

}  // namespace
}  // namespace rules_test
