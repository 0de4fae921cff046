// The race managers on broken content (tests/data/brokenrules): levels that cannot be told apart,
// counts below zero, a car catalogue with a repeated id and a negative price, and a name list that is
// not UTF-8. Each fault is one line naming the files and the JSON path, and the game still runs.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "game_fixture.h"
#include "platform/log.h"

namespace rules_test {
namespace {

class BrokenContent : public gametest::GameTest {
protected:
    void SetUp() override {
        StartEngine("brokenrules", 11);
        Scene().CreateObject("Bootstrap").AddComponent<gametest::RaceBootstrap<Managers::SkyBoxManager>>();
        RunUntilIdle();
    }
    static std::string Levels(const std::string& name) {
        return std::string(HOLDRACE_TEST_DATA) + "/brokenrules/Resources/Prefabs/Levels/" + name + ".json";
    }
    static std::string Cars(const std::string& name) {
        return std::string(HOLDRACE_TEST_DATA) + "/brokenrules/Resources/Data/ShopData/" + name + ".json";
    }
    Level& LiveLevel() {
        Level* level = Manager<Managers::LevelManager>().CurrentLevel.Get().Get();
        if (!level)
            throw std::logic_error("no live level");
        return *level;
    }

    platform::log::Capture log;  // from before the engine starts
};

TEST_F(BrokenContent, LevelsThatProgressCannotReachAreNamedWithTheirFiles) {
    const std::string hidden = "; this level is never raced";
    for (const std::string& line : {
             "[LevelManager] " + Levels("Level2") +
                 ": /components/0/index: level index 1 is already the index of " + Levels("Level1") +
                 ": /components/0/index" + hidden,
             "[LevelManager] " + Levels("Level3") +
                 ": /components/0/index: level index -4 is outside 0…5 (6 level templates)" + hidden,
             "[LevelManager] " + Levels("Level4") +
                 ": /components/0/index: level index 40 is outside 0…5 (6 level templates)" + hidden,
             "[LevelManager] " + Levels("Level5") +
                 ": /components/0/index: level index 0 is already the index of " + Levels("Level0") +
                 ": /components/0/index (a level that sets no index has index 0)" + hidden,
         })
        EXPECT_EQ(log.Count(line), 1) << line;
    EXPECT_EQ(log.CountContaining("[LevelManager] " + Levels("Level0")), 0);
    EXPECT_EQ(log.CountContaining("[LevelManager] " + Levels("Level1")), 0);

    // The progress rule still asks for the numbers nobody has, with the line it always gave.
    Manager<Managers::LevelManager>().CreateLevel(2);
    EXPECT_EQ(log.Count("[LevelManager::CreateLevel] Can't find level with index 2"), 1);
}

TEST_F(BrokenContent, NegativeCountsAreReportedWhereTheyAreWrittenAndReadAsZero) {
    Level& level = LiveLevel();
    ASSERT_EQ(level.Object().Name(), "Level1(Clone)");
    EXPECT_EQ(log.Count("[Level] " + Levels("Level1") +
                        ": /components/0/enemyCount: -2 rivals is negative; using 0"),
              1);
    EXPECT_EQ(log.Count("[Level] " + Levels("Level1") +
                        ": /components/0/moneyReward: a reward of -5 is negative; using 0"),
              1);
    EXPECT_EQ(level.enemyCount, 0);
    EXPECT_EQ(level.TotalEnemyCount, 0);
    EXPECT_EQ(level.moneyReward, 0);

    auto& money = Manager<Managers::MoneyManager>();
    money.AddMoney(level.moneyReward);
    EXPECT_EQ(money.playerData.money.Get(), 0);
    Game().StartGame();  // a race on it still starts
    Frames(5);
}

TEST_F(BrokenContent, ACarWithARepeatedIdIsLeftOutAndANegativePriceReadsAsZero) {
    auto& garage = Manager<Managers::GarageManager>();
    ASSERT_EQ(garage.ShopData().size(), 2u);
    EXPECT_EQ(garage.GetShopDataById(1)->name, "Car1") << "the first file with the id stays";
    EXPECT_EQ(garage.GetShopDataById(1)->price, 0);
    EXPECT_EQ(log.Count("[GarageManager::LoadData] " + Cars("Car2") +
                        ": /id: car id 1 is already the id of " + Cars("Car1") + "; this car is left out"),
              1);
    EXPECT_EQ(
        log.Count("[GarageManager::LoadData] " + Cars("Car1") + ": /price: price -10 is negative; using 0"),
        1);
}

TEST_F(BrokenContent, ANameListThatIsNotUtf8SaysWhichByte) {
    EXPECT_EQ(
        log.Count("[NickNamesSettingsData::Parse] Other/names: invalid UTF-8 at byte 18 (line 3, column 7)"),
        1);
    EXPECT_TRUE(Manager<Managers::NickNamesManager>().Data->NickNames.empty());
}

}  // namespace
}  // namespace rules_test
