/*
 * Checks how a bootstrap component fills the singleton registry, readies and awakens what it
 * created, and passes the scene's frame, physics, pause and quit events on to it. Apart from the
 * last test, which loads the game's own scene, the tests add a TestBootstrap whose callback
 * creates probes that write their hook calls into a shared journal. The scene is then driven by
 * hand and the journal's lines are compared in order. Take empties the journal, so calling it
 * after the setup drops the entries made by creation. The registry is reached through static
 * calls, so its state belongs to no single scene or test object.
 */
#include <gtest/gtest.h>

#include <stdexcept>

#include "../FrameworkFixtures.h"
#include "../Probes.h"
#include "GameEngine/Gameplay/BaseGameManager.h"
#include "InitManager.h"
#include "MainThreadManager.h"
#include "platform/scene.h"

namespace framework_test {
namespace {

using GameEngine::Gameplay::BaseInitManager;
using Singletons::SingletonManager;

class Bootstrap : public CleanFramework {
protected:
    // A bootstrap creating three probes, on a scene of its own.
    TestBootstrap& AddBootstrap(const std::string& name = "Bootstrap") {
        // The callback runs inside AddComponent, so the probe pointers are set when this returns,
        // before any frame. An inert second bootstrap never calls its callback.
        return scene.CreateObject(name).AddComponent<TestBootstrap>([this](TestBootstrap& b) {
            probes[0] = &b.Create<LoopProbe>(journal, "a");
            probes[1] = &b.Create<LoopProbe>(journal, "b");
            probes[2] = &b.Create<LoopProbe>(journal, "c");
        });
    }

    Journal journal;
    // These only observe: the probes end with the bootstrap that created them.
    LoopProbe* probes[3] = {};
    platform::Scene scene;  // declared last: destroyed first, while the journal still exists
};

TEST_F(Bootstrap, ReadyHooksRunInCreationOrderOnceAllAreRegisteredAndBeforeAnyAwake) {
    // A behaviour that reaches its first frame before the bootstrap exists is queued, and goes first.
    auto& early = scene.CreateObject("Early").AddComponent<StateBehaviourProbe>();
    early.journal = &journal;
    early.name = "early";
    // No bootstrap exists yet, so this first frame cannot make the behaviour ready; creating the
    // bootstrap below does, with no further frame.
    scene.RunFirstFrames();
    EXPECT_FALSE(early.IsReady());

    AddBootstrap();

    EXPECT_TRUE(BaseInitManager::IsInited());
    EXPECT_TRUE(early.IsReady());
    // Every ready hook reports 3 registered, so even the first one runs after the last probe was
    // added. No Awake comes before the last ready hook, so an Awake may rely on all the others
    // being ready.
    EXPECT_EQ(journal.Take(),
              (std::vector<std::string>{"early.OnSystemReady", "a.OnSystemReady(3 registered)",
                                        "b.OnSystemReady(3 registered)", "c.OnSystemReady(3 registered)",
                                        "a.Awake", "b.Awake", "c.Awake"}));
}

TEST_F(Bootstrap, ASingletonCreatedAfterTheRegistryIsCompleteIsReadyInsideItsInitHookBeforeRegistration) {
    AddBootstrap();
    journal.Take();

    // This probe is a local put into the registry by hand instead of through the bootstrap's
    // Create, which allows its state to be compared from before and after Add.
    LoopProbe late(journal, "late");
    late.UpdateText();
    SingletonManager::Add(late);

    EXPECT_EQ(late.readyCalls, 1);
    // The ready hook has already run by the time Add is called. The bootstrap's own probes have it
    // the other way round: registered first, ready afterwards.
    EXPECT_FALSE(late.registeredWhenReady);
    EXPECT_TRUE(probes[0]->registeredWhenReady);
}

TEST_F(Bootstrap, ForwardsEngineEventsToTheMatchingSingletonsInRegistrationOrder) {
    AddBootstrap();
    scene.CreateObject("Quiet");  // objects without singletons change nothing
    journal.Take();

    // This leaves nothing in the journal, as the probes were awoken while the bootstrap was being
    // added.
    scene.RunFirstFrames();
    scene.DispatchPhysicsStep();
    scene.DispatchFrame();
    scene.DispatchPause(true);
    scene.DispatchPause(false);
    scene.DispatchQuit();

    EXPECT_EQ(journal.Take(),
              (std::vector<std::string>{"a.FixedUpdate", "b.FixedUpdate", "c.FixedUpdate", "a.Update",
                                        "b.Update", "c.Update", "a.Pause(true)", "b.Pause(true)",
                                        "c.Pause(true)", "a.Pause(false)", "b.Pause(false)", "c.Pause(false)",
                                        "a.Quit", "b.Quit", "c.Quit"}));
}

TEST_F(Bootstrap, EachPassSeesTheRegistryAsItIsWhenThePassStarts) {
    AddBootstrap();
    scene.RunFirstFrames();
    scene.DispatchFrame();
    journal.Take();

    LoopProbe late(journal, "late");
    late.UpdateText();
    SingletonManager::Add(late);
    // One entry is added at the end and one taken from the middle, both between passes. The order
    // a, b, c becomes a, c, late for the frame and the physics step alike.
    SingletonManager::Remove(*probes[1]);
    journal.Take();
    scene.DispatchFrame();
    scene.DispatchPhysicsStep();

    EXPECT_EQ(journal.Take(),
              (std::vector<std::string>{"a.Update", "c.Update", "late.Update", "a.FixedUpdate",
                                        "c.FixedUpdate", "late.FixedUpdate"}));
}

class ThrowingProbe : public LoopProbe {
public:
    using LoopProbe::LoopProbe;
    // It writes nothing to the journal, so its call shows only in the log.
    void Update() override { throw std::runtime_error("update failed"); }
};

TEST_F(Bootstrap, AnExceptionFromASingletonEndsThatPassAndIsLoggedByTheEngine) {
    scene.CreateObject("Bootstrap").AddComponent<TestBootstrap>([this](TestBootstrap& b) {
        b.Create<LoopProbe>(journal, "a");
        b.Create<ThrowingProbe>(journal, "thrower");
        b.Create<LoopProbe>(journal, "c");
    });
    journal.Take();
    scene.RunFirstFrames();
    // Capturing starts after the setup, so only messages from the frame below are counted.
    platform::log::Capture capture;

    scene.DispatchFrame();

    // The thrower stands between a and c, so c's missing Update shows that the pass ended there.
    // The exception does not leave DispatchFrame, or the test would stop at that call.
    EXPECT_EQ(journal.Take(), (std::vector<std::string>{"a.Update"}));
    EXPECT_EQ(capture.CountContaining("update failed"), 1);
}

TEST_F(Bootstrap, ASecondBootstrapStaysInertAndOnlyTheFirstResetsTheFrameworkWhenDestroyed) {
    AddBootstrap("First");
    journal.Take();
    platform::log::Capture capture;

    auto& second = scene.CreateObject("Second").AddComponent<TestBootstrap>(
        [this](TestBootstrap& b) { b.Create<LoopProbe>(journal, "extra"); });
    EXPECT_EQ(capture.Count(
                  "[BaseInitManager::OnCreated] the registry is already complete; 'Second' creates nothing"),
              1);
    // Still the three probes of the first bootstrap; the second one's extra was never made.
    EXPECT_EQ(SingletonManager::Count(), 3u);

    scene.RunFirstFrames();
    scene.DispatchFrame();  // the inert one forwards nothing: one Update each
    EXPECT_EQ(journal.Take(), (std::vector<std::string>{"a.Update", "b.Update", "c.Update"}));

    // Destroy only requests the end and FlushDestroyed carries it out, so the registry is checked
    // after both. The inert bootstrap goes first, while there are still entries it could wrongly
    // remove.
    scene.Destroy(second.Object());
    scene.FlushDestroyed();
    EXPECT_EQ(SingletonManager::Count(), 3u);

    scene.Destroy(*scene.Find("First"));
    scene.FlushDestroyed();
    EXPECT_EQ(SingletonManager::Count(), 0u);
    EXPECT_FALSE(BaseInitManager::IsInited());
}

// Records the registry's scene when it is made and its own end in the journal.
class SceneProbe : public Singletons::Singleton {
public:
    // The scene is read in the constructor, the earliest moment a singleton could need it.
    SceneProbe(Journal& journal, std::string name)
        : sceneAtCreation(SingletonManager::GetScene()), journal_(journal), name_(std::move(name)) {}
    // The destructor writes to the journal, so the journal must outlive every probe.
    ~SceneProbe() override { journal_.Add(name_ + ".destroyed"); }
    platform::Scene* const sceneAtCreation;

private:
    Journal& journal_;
    std::string name_;
};

TEST_F(Bootstrap, HandsItsSceneToItsSingletonsAndTakesThemAndItBackWhenDestroyed) {
    SceneProbe* made[2] = {};
    scene.CreateObject("Bootstrap").AddComponent<TestBootstrap>([&](TestBootstrap& b) {
        made[0] = &b.Create<SceneProbe>(journal, "first");
        made[1] = &b.Create<SceneProbe>(journal, "second");
    });
    EXPECT_EQ(made[0]->sceneAtCreation, &scene);  // already there for the constructors
    EXPECT_EQ(SingletonManager::GetScene(), &scene);

    scene.Destroy(*scene.Find("Bootstrap"));
    scene.FlushDestroyed();
    // The singletons end in reverse order of creation, so a later one can still reach an earlier
    // one while it is being destroyed. The pointers in made are dangling by now, and only the
    // journal is read.
    EXPECT_EQ(journal.Take(), (std::vector<std::string>{"second.destroyed", "first.destroyed"}));
    EXPECT_EQ(SingletonManager::GetScene(), nullptr);
    EXPECT_EQ(SingletonManager::Count(), 0u);
}

// Short class names of `singletons`, in order.
template <class T>
std::vector<std::string> NamesOf(const std::vector<T*>& singletons) {
    // T may be an interface unrelated to Singleton, so the dynamic_cast goes sideways through the
    // object's real class. Its result is used unchecked: each entry has to be a Singleton.
    std::vector<std::string> names;
    for (T* s : singletons) names.push_back(dynamic_cast<Singletons::Singleton*>(s)->ShortName());
    return names;
}

// True when `names` keeps the order of `order` and holds nothing else (classes may still be missing).
bool InOrder(const std::vector<std::string>& names, const std::vector<std::string>& order) {
    // The position in the order only moves forward. For the order a, b, c the names a, c pass: a
    // leaves it at 1, then b is skipped. The names c, a fail, because after c nothing is left to
    // search.
    size_t at = 0;
    for (const std::string& name : names) {
        while (at < order.size() && order[at] != name) ++at;
        if (at == order.size())
            return false;
        // Stepping past the match makes a repeated name fail. An empty list of names passes.
        ++at;
    }
    return true;
}

TEST_F(Bootstrap, TheGamesSceneCreatesItsSingletonsInTheirOrder) {
    HeadlessEngine engine;
    ASSERT_TRUE(engine.Get().LoadScene("Scenes/Main"));

    const std::vector<std::string> order{"GameManager",      "InGameTimersManager", "MainThreadManager",
                                         "InputManager",     "ScoreManager",        "ProgressManager",
                                         "UIManager",        "LevelManager",        "UltimateAbilityManager",
                                         "NickNamesManager", "SkyBoxManager",       "VibrationsManager",
                                         "GarageManager",    "MoneyManager",        "AnalyticsManager",
                                         "AdsManager"};
    auto all = NamesOf(SingletonManager::GetSingletons<Singletons::Singleton>());
    // Guards the range of three taken below, which would otherwise run past the end of a shorter
    // list.
    ASSERT_GE(all.size(), 3u);
    EXPECT_EQ(std::vector<std::string>(all.begin(), all.begin() + 3),
              (std::vector<std::string>{"GameManager", "InGameTimersManager", "MainThreadManager"}));
    EXPECT_TRUE(InOrder(all, order)) << ::testing::PrintToString(all);

    // Asking for the base class must find the game's own manager, registered under its derived
    // type.
    EXPECT_EQ(
        dynamic_cast<Singletons::Singleton*>(SingletonManager::Get<GameEngine::Gameplay::BaseGameManager>())
            ->ShortName(),
        "GameManager");
    EXPECT_EQ(dynamic_cast<Singletons::Singleton*>(SingletonManager::Get<Interfaces::IUpdate>())->ShortName(),
              "MainThreadManager");
    auto fixed = NamesOf(SingletonManager::GetSingletons<Interfaces::IFixedUpdate>());
    // Front needs at least one entry, so an empty list stops the test here.
    ASSERT_FALSE(fixed.empty());
    EXPECT_EQ(fixed.front(), "InGameTimersManager");
    EXPECT_TRUE(InOrder(fixed, {"InGameTimersManager", "InputManager", "UltimateAbilityManager"}))
        << ::testing::PrintToString(fixed);
    EXPECT_EQ(NamesOf(SingletonManager::GetSingletons<Interfaces::IApplicationPause>()),
              (std::vector<std::string>{"InGameTimersManager"}));
    // Passes with SkyBoxManager alone or with no entry, but any other class that handles quitting
    // fails it.
    EXPECT_TRUE(InOrder(NamesOf(SingletonManager::GetSingletons<Interfaces::IQuit>()), {"SkyBoxManager"}));

    // MainThreadManager was awoken on this thread.
    ASSERT_NE(MainThreadManager::Pump(), nullptr);
    EXPECT_EQ(MainThreadManager::mainThread(), std::this_thread::get_id());
}

}  // namespace
}  // namespace framework_test
