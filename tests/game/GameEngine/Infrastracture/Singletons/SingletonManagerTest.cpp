#include <gtest/gtest.h>

#include <memory>

#include "../FrameworkFixtures.h"
#include "../Probes.h"
#include "GameEngine/Gameplay/BaseGameManager.h"
#include "GameEngine/Gameplay/BaseInitManager.h"

namespace framework_test {
namespace {

using Singletons::SingletonManager;

class FirstProbe : public LoopProbe {
    using LoopProbe::LoopProbe;
};
class SecondProbe : public FirstProbe {
    using FirstProbe::FirstProbe;
};

class SingletonRegistry : public CleanFramework {
protected:
    Journal journal;
};

TEST_F(SingletonRegistry, GetFindsTheFirstRegisteredMatchByClassSubclassOrInterface) {
    QuietProbe quiet;
    SecondProbe derived(journal, "derived");
    FirstProbe base(journal, "base");
    SingletonManager::Add(quiet);
    SingletonManager::Add(derived);
    SingletonManager::Add(base);

    EXPECT_EQ(SingletonManager::Get<FirstProbe>(), &derived);  // a subclass registered first wins
    EXPECT_EQ(SingletonManager::Get<SecondProbe>(), &derived);
    EXPECT_EQ(SingletonManager::Get<Interfaces::IUpdate>(), &derived);
    EXPECT_EQ(SingletonManager::Get<Singletons::Singleton>(), &quiet);
    EXPECT_EQ(SingletonManager::GetSingletons<Interfaces::IFixedUpdate>(),
              (std::vector<Interfaces::IFixedUpdate*>{&derived, &base}));
}

TEST_F(SingletonRegistry, GetSingletonsReturnsASnapshotThatLaterChangesDoNotTouch) {
    FirstProbe a(journal, "a"), b(journal, "b");
    SingletonManager::Add(a);
    auto snapshot = SingletonManager::GetSingletons<FirstProbe>();
    SingletonManager::Add(b);
    SingletonManager::Remove(a);

    EXPECT_EQ(snapshot, (std::vector<FirstProbe*>{&a}));
    EXPECT_EQ(SingletonManager::GetSingletons<FirstProbe>(), (std::vector<FirstProbe*>{&b}));
}

TEST_F(SingletonRegistry, DuplicateAddsMissingRemovesAndMissingTypesAreLoggedAndIgnored) {
    FirstProbe a(journal, "a");
    SingletonManager::Add(a);
    platform::log::Capture capture;

    SingletonManager::Add(a);
    SingletonManager::Remove(a);
    SingletonManager::Remove(a);
    auto* missing = SingletonManager::Get<GameEngine::Gameplay::BaseGameManager>();

    EXPECT_EQ(missing, nullptr);
    EXPECT_EQ(SingletonManager::Count(), 0u);
    EXPECT_EQ(capture.Texts(platform::LogLevel::Info),
              (std::vector<std::string>{"[SingletonManager::Add] FirstProbe already has",
                                        "[SingletonManager::Remove] can't remove FirstProbe"}));
    EXPECT_EQ(
        capture.Texts(platform::LogLevel::Error),
        (std::vector<std::string>{
            "[SingletonManager::Get] don't have singleton with type GameEngine.Gameplay.BaseGameManager"}));
}

TEST_F(SingletonRegistry, ASecondInitHookOnlyLogsAndReadyRunsOnce) {
    GameEngine::Gameplay::BaseInitManager::onSingletonsInited.Clear();
    auto probe = std::make_unique<FirstProbe>(journal, "probe");
    probe->UpdateText();
    platform::log::Capture capture;
    probe->UpdateText();
    EXPECT_EQ(capture.Count("[Singleton::Init] FirstProbe was already inited"), 1);

    GameEngine::Gameplay::BaseInitManager::onSingletonsInited.Invoke();  // what the bootstrap runs once
    EXPECT_EQ(probe->readyCalls, 1);
}

TEST_F(SingletonRegistry, ADestroyedSingletonLeavesTheRegistryAndItsQueuedReadyHookIsSkipped) {
    auto probe = std::make_unique<FirstProbe>(journal, "probe");
    probe->UpdateText();  // registry incomplete: OnSystemReady is queued
    SingletonManager::Add(*probe);
    probe.reset();

    EXPECT_EQ(SingletonManager::Count(), 0u);
    GameEngine::Gameplay::BaseInitManager::onSingletonsInited.Invoke();
    EXPECT_TRUE(journal.Take().empty());
}

TEST_F(SingletonRegistry, DisposeUnregistersAndAllowsANewInitHook) {
    QuietProbe probe;
    probe.UpdateText();
    SingletonManager::Add(probe);
    probe.Dispose();
    EXPECT_FALSE(probe.isInited);
    EXPECT_FALSE(SingletonManager::Contains(probe));
}

}  // namespace
}  // namespace framework_test
