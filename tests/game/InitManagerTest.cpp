// The start of a whole run, as the executable makes it: the game's scene, whose bootstrap creates the
// game's singletons, on a fresh data folder.
#include <gtest/gtest.h>

#include <filesystem>
#include <iomanip>
#include <map>
#include <optional>
#include <stdexcept>
#include <string>
#include <thread>
#include <vector>

#include "GameEngine/Gameplay/BaseGameManager.h"
#include "GameEngine/Gameplay/BaseInitManager.h"
#include "GameEngine/Infrastracture/Interfaces/IApplicationPause.h"
#include "GameEngine/Infrastracture/Interfaces/IAwake.h"
#include "GameEngine/Infrastracture/Interfaces/IFixedUpdate.h"
#include "GameEngine/Infrastracture/Interfaces/IQuit.h"
#include "GameEngine/Infrastracture/Interfaces/IUpdate.h"
#include "GameEngine/Infrastracture/Singletons/SingletonManager.h"
#include "MainThreadManager.h"
#include "Managers/GarageManager.h"
#include "Managers/MoneyManager.h"
#include "Managers/NickNamesManager.h"
#include "Managers/ProgressManager.h"
#include "Managers/ScoreManager.h"
#include "framework_fixture.h"
#include "platform/log.h"

namespace framework_test {
namespace {

using GameEngine::Infrastracture::Singletons::Singleton;
using GameEngine::Infrastracture::Singletons::SingletonManager;
namespace Interfaces = GameEngine::Infrastracture::Interfaces;

template <class T>
T& Registered() {
    T* singleton = SingletonManager::Get<T>();
    if (!singleton)
        throw std::logic_error("singleton missing");
    return *singleton;
}

TEST_F(CleanFramework, AFirstRunReachesIdleOnceAtLeastATenthOfASecondAfterTheRegistryCompletes) {
    testsupport::TempDir data;
    platform::log::Capture capture;
    HeadlessEngine engine(data.Path());

    ASSERT_TRUE(engine.Get().LoadScene("Scenes/Main"));
    ASSERT_TRUE(GameEngine::Gameplay::BaseInitManager::IsInited());
    const double registryCompleteAt = engine.GameTime();

    // Every persistent value of the game, with the default a fresh store gives it. The catalogue is the
    // shipped one: one car per data file, car 0 owned from the start.
    const auto& garage = Registered<Managers::GarageManager>();
    size_t carFiles = 0;
    for (const auto& entry :
         std::filesystem::directory_iterator(std::filesystem::path(HOLDRACE_TEST_ASSETS) / "Resources" /
                                             Managers::GarageManager::ShopDataPath))
        carFiles += entry.path().extension() == ".json";
    ASSERT_GT(carFiles, 0u);
    EXPECT_EQ(garage.ShopData().size(), carFiles);
    std::map<std::string, int> expectedMissingKeys{
        {"highscore", 1}, {"ProgressLevel", 1}, {"nickname", 1}, {"CurrentCarId", 1}, {"Money", 1}};
    for (const auto& car : garage.ShopData()) {
        expectedMissingKeys["IsShopElementOpened" + std::to_string(car->id)] = 1;
        EXPECT_EQ(car->IsOpened().Get(), car->id == 0) << "car " << car->id;
    }
    EXPECT_EQ(Registered<Managers::ScoreManager>().highScore.Get(), 0);
    EXPECT_EQ(Registered<Managers::ProgressManager>().progressLevel.Get(), 1);
    EXPECT_EQ(Registered<Managers::NickNamesManager>().playerNickname.Get(), "Player");
    EXPECT_EQ(garage.playerData.currentCarId.Get(), 0);
    EXPECT_EQ(Registered<Managers::MoneyManager>().playerData.money.Get(), 0);

    std::optional<double> idleAt;
    while (engine.GameTime() < 1.0) {
        engine.RunFrames(1);
        if (!idleAt && capture.Count("New game state: Idle") > 0)
            idleAt = engine.GameTime();
    }
    engine.Get().Shutdown();

    EXPECT_EQ(capture.Count("New game state: Idle"), 1);
    ASSERT_TRUE(idleAt.has_value());
    // Game time adds up float frame lengths (five of 0.02f fall short of 0.1 by 2e-9); the move itself is
    // timed on the clock, to the nanosecond.
    EXPECT_GE(*idleAt, registryCompleteAt + 0.1 - 1e-6) << std::setprecision(17) << *idleAt;

    // Each of those keys, and no other, is missing from the fresh store, and says so once.
    std::map<std::string, int> missingKeys;
    const std::string prefix = "Doesn't have key: ";
    for (const std::string& line : capture.Texts(platform::LogLevel::Warning))
        if (line.rfind(prefix, 0) == 0)
            ++missingKeys[line.substr(prefix.size())];
    EXPECT_EQ(missingKeys, expectedMissingKeys);
    EXPECT_TRUE(capture.Texts(platform::LogLevel::Error).empty());
}

// Short class names of `singletons`, in order.
template <class T>
std::vector<std::string> NamesOf(const std::vector<T*>& singletons) {
    std::vector<std::string> names;
    for (T* s : singletons) names.push_back(dynamic_cast<Singleton*>(s)->ShortName());
    return names;
}

// True when `names` keeps the order of `order` and holds nothing else (classes may still be missing).
bool InOrder(const std::vector<std::string>& names, const std::vector<std::string>& order) {
    size_t at = 0;
    for (const std::string& name : names) {
        while (at < order.size() && order[at] != name) ++at;
        if (at == order.size())
            return false;
        ++at;
    }
    return true;
}

TEST_F(CleanFramework, TheGamesSceneCreatesItsSingletonsInTheirOrder) {
    HeadlessEngine engine;
    ASSERT_TRUE(engine.Get().LoadScene("Scenes/Main"));

    // Every one of the game's sixteen singletons, in creation order.
    const std::vector<std::string> order{"GameManager",      "InGameTimersManager", "MainThreadManager",
                                         "InputManager",     "ScoreManager",        "ProgressManager",
                                         "UIManager",        "LevelManager",        "UltimateAbilityManager",
                                         "NickNamesManager", "SkyBoxManager",       "VibrationsManager",
                                         "GarageManager",    "MoneyManager",        "AnalyticsManager",
                                         "AdsManager"};
    EXPECT_EQ(NamesOf(SingletonManager::GetSingletons<Singleton>()), order);

    EXPECT_EQ(
        dynamic_cast<Singleton*>(SingletonManager::Get<GameEngine::Gameplay::BaseGameManager>())->ShortName(),
        "GameManager");
    EXPECT_EQ(dynamic_cast<Singleton*>(SingletonManager::Get<Interfaces::IUpdate>())->ShortName(),
              "MainThreadManager");
    auto fixed = NamesOf(SingletonManager::GetSingletons<Interfaces::IFixedUpdate>());
    ASSERT_FALSE(fixed.empty());
    EXPECT_EQ(fixed.front(), "InGameTimersManager");
    EXPECT_TRUE(InOrder(fixed, {"InGameTimersManager", "InputManager", "UltimateAbilityManager"}))
        << ::testing::PrintToString(fixed);
    EXPECT_EQ(NamesOf(SingletonManager::GetSingletons<Interfaces::IApplicationPause>()),
              (std::vector<std::string>{"InGameTimersManager"}));
    EXPECT_TRUE(InOrder(NamesOf(SingletonManager::GetSingletons<Interfaces::IQuit>()), {"SkyBoxManager"}));

    // Awake reaches MainThreadManager first, then the UI manager.
    EXPECT_EQ(NamesOf(SingletonManager::GetSingletons<Interfaces::IAwake>()),
              (std::vector<std::string>{"MainThreadManager", "UIManager"}));
    // MainThreadManager was awoken on this thread.
    ASSERT_NE(MainThreadManager::Pump(), nullptr);
    EXPECT_EQ(MainThreadManager::mainThread(), std::this_thread::get_id());
}

}  // namespace
}  // namespace framework_test
