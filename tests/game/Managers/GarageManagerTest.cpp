// Money and the garage: clamping, the random unlock, and what survives a restart.
#include <gtest/gtest.h>

#include <limits>
#include <set>

#include "RulesFixture.h"
#include "platform/log.h"
#include "platform/prefs_store.h"

namespace rules_test {
namespace {

class Economy : public RulesTest {
protected:
    Managers::MoneyManager& Money() { return Manager<Managers::MoneyManager>(); }
    Managers::GarageManager& Garage() { return Manager<Managers::GarageManager>(); }
    int Balance() { return Money().playerData.money.Get(); }
    /// Stops the run and starts a new one on the same saves.
    void Restart() {
        StopEngine();
        GameEngine::Gameplay::BaseInitManager::ResetStaticState();
        Boot(saves.Path());
    }
    /// Writes entries straight into the save file, as an earlier run (or a damaged file) left them.
    void Store(const std::function<void(platform::KeyValueStore&)>& write) {
        platform::KeyValueStore store(saves.Path());
        write(store);
    }

    TempDir saves;
};

TEST_F(Economy, TheBalanceIsClampedToZeroAndSaturatesAtTheTop) {
    Boot();
    Money().AddMoney(100);
    Money().RemoveMoney(150);
    EXPECT_EQ(Balance(), 0);
    Money().AddMoney(std::numeric_limits<int32_t>::max());
    Money().AddMoney(1000);
    EXPECT_EQ(Balance(), std::numeric_limits<int32_t>::max());
    Money().RemoveMoney(std::numeric_limits<int32_t>::min());  // a negative price cannot wrap either
    EXPECT_EQ(Balance(), std::numeric_limits<int32_t>::max());
}

TEST_F(Economy, UnlockingPicksOnlyAmongClosedCarsAndSavesThatCarAlone) {
    Store([](platform::KeyValueStore& s) { s.SetInt("IsShopElementOpened3", 1); });
    Boot(saves.Path());
    std::set<int> unlocked;
    for (int round = 0; round < 3; ++round) {
        const int id = Garage().UnlockRandomClosedCar();
        EXPECT_TRUE(id == 1 || id == 2 || id == 4) << id;
        EXPECT_TRUE(unlocked.insert(id).second) << "an open car is never picked again";
        EXPECT_EQ(engine->Prefs().GetInt("IsShopElementOpened" + std::to_string(id), -1), 1);
    }
    EXPECT_FALSE(engine->Prefs().HasKey("IsShopElementOpened0")) << "only unlocked cars are written";

    platform::log::Capture log;
    EXPECT_EQ(Garage().UnlockRandomClosedCar(), -1);
    EXPECT_EQ(log.Count("[GarageManager::UnlockRandomClosedCar] every car is already open"), 1);
}

TEST_F(Economy, MoneyTheChosenCarAndUnlockedCarsSurviveARestart) {
    Boot(saves.Path());
    ASSERT_TRUE(Garage().GetShopDataById(0)->IsOpened().Get());
    ASSERT_FALSE(Garage().GetShopDataById(2)->IsOpened().Get());
    Money().AddMoney(320);
    Money().RemoveMoney(150);
    const int unlocked = Garage().UnlockRandomClosedCar();
    Garage().SetCar(unlocked);

    Restart();
    EXPECT_EQ(Balance(), 170);
    EXPECT_EQ(Garage().playerData.currentCarId.Get(), unlocked);
    for (const auto& car : Garage().ShopData())
        EXPECT_EQ(car->IsOpened().Get(), car->id == 0 || car->id == unlocked) << "car " << car->id;
}

TEST_F(Economy, DamagedSavesAreLoggedAndReadAsTheNearestSoundValue) {
    Store([](platform::KeyValueStore& s) {
        s.SetInt("Money", -50);
        s.SetInt("CurrentCarId", 42);
        s.SetInt("ProgressLevel", -3);
    });
    platform::log::Capture log;
    Boot(saves.Path());
    EXPECT_EQ(Balance(), 0);
    EXPECT_EQ(Garage().playerData.currentCarId.Get(), 0);
    EXPECT_EQ(log.CountContaining("stored car id 42 is not in the catalogue"), 1);
    EXPECT_EQ(Manager<Managers::ProgressManager>().progressLevel.Get(), 1);
    EXPECT_EQ(log.CountContaining("stored progress level -3 is below 1"), 1);
}

}  // namespace
}  // namespace rules_test
