#include <gtest/gtest.h>

#include <memory>

#include "GameEngine/Gameplay/BaseInitManager.h"
#include "framework_fixture.h"
#include "framework_probes.h"

namespace framework_test {
namespace {

using Singletons::SingletonManager;

// Its short name is what the init hook's log line shows.
class FirstProbe : public LoopProbe {
    using LoopProbe::LoopProbe;
};

// The init hook and the end of a singleton, without a bootstrap.
class SingletonLife : public CleanFramework {
protected:
    Journal journal;
};

TEST_F(SingletonLife, ASecondInitHookOnlyLogsAndReadyRunsOnce) {
    GameEngine::Gameplay::BaseInitManager::onSingletonsInited.Clear();
    auto probe = std::make_unique<FirstProbe>(journal, "probe");
    probe->UpdateText();
    platform::log::Capture capture;
    probe->UpdateText();
    EXPECT_EQ(capture.Count("[Singleton::Init] FirstProbe was already inited"), 1);

    GameEngine::Gameplay::BaseInitManager::onSingletonsInited.Invoke();  // what the bootstrap runs once
    EXPECT_EQ(probe->readyCalls, 1);
}

TEST_F(SingletonLife, ADestroyedSingletonLeavesTheRegistryAndItsQueuedReadyHookIsSkipped) {
    auto probe = std::make_unique<FirstProbe>(journal, "probe");
    probe->UpdateText();  // registry incomplete: OnSystemReady is queued
    SingletonManager::Add(*probe);
    probe.reset();

    EXPECT_EQ(SingletonManager::Count(), 0u);
    GameEngine::Gameplay::BaseInitManager::onSingletonsInited.Invoke();
    EXPECT_TRUE(journal.Take().empty());
}

TEST_F(SingletonLife, DisposeUnregistersAndAllowsANewInitHook) {
    QuietProbe probe;
    probe.UpdateText();
    SingletonManager::Add(probe);
    probe.Dispose();
    EXPECT_FALSE(probe.isInited);
    EXPECT_FALSE(SingletonManager::Contains(probe));
}

}  // namespace
}  // namespace framework_test
