// The garage: the random unlock, and what survives a restart of money, the chosen car and the open cars.
#include <gtest/gtest.h>

#include <set>

#include "EconomyFixture.h"
#include "platform/log.h"

namespace rules_test {
namespace {

TEST_F(Economy, UnlockingPicksOnlyAmongClosedCarsAndSavesThatCarAlone) {
    // Car 3 is open from the save and car 0 is open without any entry, which leaves 1, 2 and 4
    // closed: exactly the three rounds below.
    Store([](platform::KeyValueStore& s) { s.SetInt("IsShopElementOpened3", 1); });
    Boot(saves.Path());
    std::set<int> unlocked;
    for (int round = 0; round < 3; ++round) {
        const int id = Garage().UnlockRandomClosedCar();
        EXPECT_TRUE(id == 1 || id == 2 || id == 4) << id;
        EXPECT_TRUE(unlocked.insert(id).second) << "an open car is never picked again";
        // The default of -1 tells a missing key from a stored 0, and the value is there straight
        // after the unlock.
        EXPECT_EQ(engine->Prefs().GetInt("IsShopElementOpened" + std::to_string(id), -1), 1);
    }
    EXPECT_FALSE(engine->Prefs().HasKey("IsShopElementOpened0")) << "only unlocked cars are written";

    platform::log::Capture log;
    // With no closed car left, the result is -1, which is no car's id, and the reason is logged.
    EXPECT_EQ(Garage().UnlockRandomClosedCar(), -1);
    EXPECT_EQ(log.Count("[GarageManager::UnlockRandomClosedCar] every car is already open"), 1);
}

TEST_F(Economy, MoneyTheChosenCarAndUnlockedCarsSurviveARestart) {
    Boot(saves.Path());
    ASSERT_TRUE(Garage().GetShopDataById(0)->IsOpened().Get());
    ASSERT_FALSE(Garage().GetShopDataById(2)->IsOpened().Get());
    Money().AddMoney(320);
    Money().RemoveMoney(150);
    // The pick is random, so its id is kept for comparison after the restart.
    const int unlocked = Garage().UnlockRandomClosedCar();
    Garage().SetCar(unlocked);

    Restart();
    // 320 added and 150 removed leave 170.
    EXPECT_EQ(Balance(), 170);
    EXPECT_EQ(Garage().playerData.currentCarId.Get(), unlocked);
    for (const auto& car : Garage().ShopData())
        EXPECT_EQ(car->IsOpened().Get(), car->id == 0 || car->id == unlocked) << "car " << car->id;
}

TEST_F(Economy, DamagedSavesAreLoggedAndReadAsTheNearestSoundValue) {
    // Written before Boot, because the managers read their saved values while starting.
    Store([](platform::KeyValueStore& s) {
        s.SetInt("Money", -50);
        s.SetInt("CurrentCarId", 42);
        s.SetInt("ProgressLevel", -3);
    });
    // Must exist before Boot, since the messages about damaged values are logged during it.
    platform::log::Capture log;
    Boot(saves.Path());
    // Each value falls back on its own: -50 money to 0, unknown car 42 to car 0, progress level -3
    // to 1.
    EXPECT_EQ(Balance(), 0);
    EXPECT_EQ(Garage().playerData.currentCarId.Get(), 0);
    EXPECT_EQ(log.CountContaining("stored car id 42 is not in the catalogue"), 1);
    EXPECT_EQ(Manager<Managers::ProgressManager>().progressLevel.Get(), 1);
    EXPECT_EQ(log.CountContaining("stored progress level -3 is below 1"), 1);
}

}  // namespace
}  // namespace rules_test
