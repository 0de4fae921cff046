// Levels: which template a progress level races and when the level object stays.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "platform/log.h"
#include "rules_fixture.h"

namespace rules_test {
namespace {

class LevelFlow : public RulesTest {
protected:
    void SetUp() override { Boot(); }
    int Notifications() const { return notifications; }
    // Called after RunUntilIdle, so the level published during start-up is not counted.
    void CountNotifications() {
        Levels().CurrentLevel.AddListener(
            GameEngine::Infrastracture::Types::Value<platform::Handle<Level>>::Callback(
                [this] { ++notifications; }));
    }
    int notifications = 0;
};

TEST(LevelNumber, ProgressLevelsRunThroughEveryLevelButTheFirstTemplate) {
    struct Case {
        int progressLevel, templates, level;
    };
    // With n templates the numbers cycle through 1 to n-1, as (progress - 1) % (n - 1) + 1 gives:
    // progress 7 of 4 is 6 % 3 + 1 = 1, and 5 of 6 is 4 % 5 + 1 = 5. Fewer than two templates
    // leave nothing to race, hence -1.
    for (const Case c :
         {Case{1, 4, 1}, Case{2, 4, 2}, Case{3, 4, 3}, Case{4, 4, 1}, Case{7, 4, 1}, Case{5, 6, 5},
          Case{6, 6, 1}, Case{1, 2, 1}, Case{9, 2, 1}, Case{1, 1, -1}, Case{1, 0, -1}})
        EXPECT_EQ(Managers::LevelManager::LevelNumberFor(c.progressLevel, c.templates), c.level)
            << "progress " << c.progressLevel << " with " << c.templates << " templates";
}

TEST_F(LevelFlow, EachProgressLevelCreatesItsLevelAndAStartWithoutAChangeKeepsTheObject) {
    ASSERT_EQ(Levels().Levels().size(), 4u);
    auto& progress = Manager<Managers::ProgressManager>().progressLevel;
    RunUntilIdle();
    CountNotifications();
    for (const auto& [progressLevel, index] : std::vector<std::pair<int, int>>{{1, 1}, {3, 3}, {4, 1}}) {
        SCOPED_TRACE("progress level " + std::to_string(progressLevel));
        progress.Set(progressLevel);
        Game().StartGame();
        EXPECT_EQ(LiveLevel().index, index);
        // The expected x is 100 times the index, so level 3 stands at 300 and the position
        // confirms which template was used.
        EXPECT_EQ(LiveLevel().Object().GetTransform().Position().x, 100.0f * index)
            << "at the template's position";
        const int told = Notifications();
        const platform::Handle<Level> live(&LiveLevel());
        // A loss beats no rival, so the next start has no reason to replace the level.
        Game().GameOver();
        Game().StartGame();
        EXPECT_EQ(Levels().CurrentLevel.Get(), live);
        EXPECT_EQ(Notifications(), told) << "listeners are not told again";
        Game().GameOver();
        Frames(1);
    }
    EXPECT_EQ(Notifications(), 2) << "1 stays from Idle, then 3, then 1 again";
}

TEST_F(LevelFlow, AMissingLevelIsLoggedAndLeavesNoDestroyedLevelPublished) {
    RunUntilIdle();
    CountNotifications();
    // A handle turns false once its object is destroyed, so it can be tested safely where a plain
    // reference could not.
    const platform::Handle<Level> live(&LiveLevel());
    platform::log::Capture log;
    Levels().CreateLevel(7);
    EXPECT_EQ(log.Count("[LevelManager::CreateLevel] Can't find level with index 7"), 1);
    // The old level is destroyed at the end of the frame, so the handles are checked only after
    // one has run.
    Frames(1);
    EXPECT_FALSE(live);
    EXPECT_FALSE(Levels().CurrentLevel.Get());
    // Losing the level tells the listeners nothing; the first notification comes when level 2 is
    // published below.
    EXPECT_EQ(Notifications(), 0);

    Levels().CreateLevel(2);
    EXPECT_EQ(LiveLevel().index, 2);
    EXPECT_EQ(Notifications(), 1);
}

TEST_F(LevelFlow, ALevelWithAllRivalsBeatenIsBuiltAfreshEvenWhenItsNumberStays) {
    RunUntilIdle();
    Level& level = LiveLevel();
    // No rivals left is what forces a rebuild here, because the number asked for below is the one
    // already live.
    level.enemyCount = 0;
    Levels().CreateLevel(1);
    // No frame has run since the rebuild, so the old object still holds its address and the new
    // one cannot share it.
    EXPECT_NE(&LiveLevel(), &level);
    EXPECT_EQ(LiveLevel().enemyCount, 3);
    EXPECT_EQ(LiveLevel().TotalEnemyCount, 3);
}

}  // namespace
}  // namespace rules_test
