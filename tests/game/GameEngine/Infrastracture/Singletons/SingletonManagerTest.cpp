/*
 * Checks the static singleton registry directly, with probes added by hand instead of by a
 * bootstrap. Lookups go by class, subclass or interface and follow the order of registration,
 * which decides between several matches. The probes are locals owned by the tests, and the
 * registry only points to them, so removal, clearing and destruction must each leave no trace in
 * later answers.
 */
#include <gtest/gtest.h>

#include "GameEngine/Gameplay/BaseGameManager.h"
#include "framework_fixture.h"
#include "framework_probes.h"

namespace framework_test {
namespace {

using Singletons::SingletonManager;

class FirstProbe : public LoopProbe {
    using LoopProbe::LoopProbe;
};
// Derives from FirstProbe so that a lookup by that class has two types of candidates.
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
    // `quiet` stands first in the registry but matches neither of the interfaces asked for here;
    // only the lookup by the common base class finds it.
    EXPECT_EQ(SingletonManager::Get<Interfaces::IUpdate>(), &derived);
    EXPECT_EQ(SingletonManager::Get<Singletons::Singleton>(), &quiet);
    EXPECT_EQ(SingletonManager::GetSingletons<Interfaces::IFixedUpdate>(),
              (std::vector<Interfaces::IFixedUpdate*>{&derived, &base}));
}

TEST_F(SingletonRegistry, GetSingletonsReturnsASnapshotThatLaterChangesDoNotTouch) {
    FirstProbe a(journal, "a"), b(journal, "b");
    SingletonManager::Add(a);
    // The returned vector is a copy of borrowed pointers: it still lists `a` after the removal and
    // never gains `b`, but it does not keep either probe alive.
    auto snapshot = SingletonManager::GetSingletons<FirstProbe>();
    SingletonManager::Add(b);
    SingletonManager::Remove(a);

    EXPECT_EQ(snapshot, (std::vector<FirstProbe*>{&a}));
    EXPECT_EQ(SingletonManager::GetSingletons<FirstProbe>(), (std::vector<FirstProbe*>{&b}));
}

TEST_F(SingletonRegistry, GetFollowsEveryChangeOfTheRegistry) {
    // Get keeps its answer between calls; every change of the registry must show in the next answer.
    FirstProbe a(journal, "a"), b(journal, "b");
    SingletonManager::Add(a);
    EXPECT_EQ(SingletonManager::Get<FirstProbe>(), &a);
    SingletonManager::Add(b);
    EXPECT_EQ(SingletonManager::Get<FirstProbe>(), &a);  // still the first registered
    SingletonManager::Remove(a);
    EXPECT_EQ(SingletonManager::Get<FirstProbe>(), &b);
    {
        SecondProbe early(journal, "early");
        SingletonManager::Add(early);
        // With `b` out, `early` is the first match, and adding `b` again puts it behind `early`.
        // The answer after the block can therefore be `b` only if the destroyed probe is forgotten
        // as well.
        SingletonManager::Remove(b);
        EXPECT_EQ(SingletonManager::Get<FirstProbe>(), &early);
        SingletonManager::Add(b);
    }  // destroyed while registered: it leaves the registry
    EXPECT_EQ(SingletonManager::Get<FirstProbe>(), &b);

    platform::log::Capture capture;
    SingletonManager::Clear();
    EXPECT_EQ(SingletonManager::Get<FirstProbe>(), nullptr);
    // The one failed lookup logs one error. Its null answer must not be kept, because the Add
    // below has to make the same type available again.
    EXPECT_EQ(capture.Texts(platform::LogLevel::Error).size(), 1u);
    SingletonManager::Add(a);
    EXPECT_EQ(SingletonManager::Get<FirstProbe>(), &a);
}

TEST_F(SingletonRegistry, DuplicateAddsMissingRemovesAndMissingTypesAreLoggedAndIgnored) {
    FirstProbe a(journal, "a");
    SingletonManager::Add(a);
    platform::log::Capture capture;

    SingletonManager::Add(a);
    // The repeated Add had no effect, so this single Remove empties the registry and the next one
    // finds nothing to take out.
    SingletonManager::Remove(a);
    SingletonManager::Remove(a);
    // Asking for a type that is not registered gives null and an error, while the duplicate Add
    // and the needless Remove are logged only as information.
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

}  // namespace
}  // namespace framework_test
