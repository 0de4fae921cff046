// The start of a whole run, as the executable makes it: the game's scene on a fresh data folder.
#include <gtest/gtest.h>

#include <iomanip>
#include <map>
#include <optional>
#include <string>
#include <vector>

#include "FrameworkFixtures.h"
#include "GameEngine/Gameplay/BaseInitManager.h"
#include "GameEngine/Infrastracture/Singletons/SingletonManager.h"
#include "platform/log.h"

namespace framework_test {
namespace {

using GameEngine::Infrastracture::Singletons::Singleton;
using GameEngine::Infrastracture::Singletons::SingletonManager;

TEST_F(CleanFramework, AFirstRunReachesIdleOnceAtLeastATenthOfASecondAfterTheRegistryCompletes) {
    testsupport::TempDir data;
    platform::log::Capture capture;
    HeadlessEngine engine(data.Path());

    ASSERT_TRUE(engine.Get().LoadScene("Scenes/Main"));
    ASSERT_TRUE(GameEngine::Gameplay::BaseInitManager::IsInited());
    const double registryCompleteAt = engine.GameTime();
    std::vector<std::string> registered;
    for (Singleton* singleton : SingletonManager::GetSingletons<Singleton>())
        registered.push_back(singleton->ShortName());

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

    // Every persistent value of the managers says once that the fresh store does not have it.
    std::map<std::string, int> missingKeys;
    const std::string prefix = "Doesn't have key: ";
    for (const std::string& line : capture.Texts(platform::LogLevel::Warning))
        if (line.rfind(prefix, 0) == 0)
            ++missingKeys[line.substr(prefix.size())];
    for (const auto& [key, count] : missingKeys) EXPECT_EQ(count, 1) << key;
    const std::map<std::string, std::string> keyOfManager{{"ScoreManager", "highscore"},
                                                          {"ProgressManager", "ProgressLevel"},
                                                          {"NickNamesManager", "nickname"},
                                                          {"GarageManager", "CurrentCarId"},
                                                          {"MoneyManager", "Money"}};
    for (const std::string& name : registered) {
        auto it = keyOfManager.find(name);
        if (it != keyOfManager.end()) {
            EXPECT_EQ(missingKeys[it->second], 1) << it->second;
        }
    }
    EXPECT_TRUE(capture.Texts(platform::LogLevel::Error).empty());
}

}  // namespace
}  // namespace framework_test
