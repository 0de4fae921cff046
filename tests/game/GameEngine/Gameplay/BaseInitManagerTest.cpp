/*
 * Exercises the bootstrap that fills the singleton registry: it creates singletons, makes them
 * ready, forwards engine events to them and takes the registry down again. Probes write what
 * happens to them into a journal, and the tests call the scene's dispatch functions by hand in
 * place of a running game loop. The registry is reached through static calls, so singletons made
 * outside the bootstrap join the same passes once they are added.
 */
#include <gtest/gtest.h>

#include <stdexcept>

#include "framework_fixture.h"
#include "framework_probes.h"
#include "platform/scene.h"

namespace framework_test {
namespace {

using GameEngine::Gameplay::BaseInitManager;
using Singletons::SingletonManager;

class Bootstrap : public CleanFramework {
protected:
    // A bootstrap creating three probes, on a scene of its own.
    TestBootstrap& AddBootstrap(const std::string& name = "Bootstrap") {
        return scene.CreateObject(name).AddComponent<TestBootstrap>([this](TestBootstrap& b) {
            probes[0] = &b.Create<LoopProbe>(journal, "a");
            probes[1] = &b.Create<LoopProbe>(journal, "b");
            probes[2] = &b.Create<LoopProbe>(journal, "c");
        });
    }

    Journal journal;
    // Borrowed pointers, null until AddBootstrap has run; the singletons behind them end with the
    // bootstrap.
    LoopProbe* probes[3] = {};
    platform::Scene scene;  // declared last: destroyed first, while the journal still exists
};

TEST_F(Bootstrap, ReadyHooksRunInCreationOrderOnceAllAreRegisteredAndBeforeAnyAwake) {
    // A behaviour that reaches its first frame before the bootstrap exists is queued, and goes first.
    auto& early = scene.CreateObject("Early").AddComponent<StateBehaviourProbe>();
    early.journal = &journal;
    early.name = "early";
    scene.RunFirstFrames();
    EXPECT_FALSE(early.IsReady());

    AddBootstrap();

    EXPECT_TRUE(BaseInitManager::IsInited());
    EXPECT_TRUE(early.IsReady());
    // Even the ready hook of `a` counts 3 registered singletons, so a ready hook can look up one
    // that was created after its own. The first Awake waits until the last ready hook has run.
    EXPECT_EQ(journal.Take(),
              (std::vector<std::string>{"early.OnSystemReady", "a.OnSystemReady(3 registered)",
                                        "b.OnSystemReady(3 registered)", "c.OnSystemReady(3 registered)",
                                        "a.Awake", "b.Awake", "c.Awake"}));
}

TEST_F(Bootstrap, ASingletonCreatedAfterTheRegistryIsCompleteIsReadyInsideItsInitHookBeforeRegistration) {
    AddBootstrap();
    journal.Take();

    LoopProbe late(journal, "late");
    // With the registry complete, the init hook calls OnSystemReady at once instead of queueing
    // it. Add comes afterwards, so this probe is not yet registered in its ready hook, unlike
    // those made by the bootstrap.
    late.UpdateText();
    SingletonManager::Add(late);

    EXPECT_EQ(late.readyCalls, 1);
    EXPECT_FALSE(late.registeredWhenReady);
    EXPECT_TRUE(probes[0]->registeredWhenReady);
}

TEST_F(Bootstrap, ForwardsEngineEventsToTheMatchingSingletonsInRegistrationOrder) {
    AddBootstrap();
    scene.CreateObject("Quiet");  // objects without singletons change nothing
    journal.Take();

    // This adds nothing to the journal, because the Awake calls already ran while the bootstrap
    // component was being added.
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

    // A local of the test, so it is destroyed before the fixture's scene; a singleton destroyed
    // while registered leaves the registry by itself.
    LoopProbe late(journal, "late");
    late.UpdateText();
    SingletonManager::Add(late);
    // Taking `b` out between passes closes the gap: the next pass visits `a`, `c` and then `late`,
    // which was added last.
    SingletonManager::Remove(*probes[1]);
    // Drops what `late` wrote while becoming ready, so that only the two passes are compared.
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
    // Fails in Update alone, so the probe is created, made ready and registered like its
    // neighbours.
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
    // Capturing starts after the bootstrap and the first frames, so only the log lines of the one
    // frame below are counted.
    platform::log::Capture capture;

    scene.DispatchFrame();

    // `c` is registered after the thrower and loses its Update in this pass. The exception does
    // not leave DispatchFrame, or the test would end there.
    EXPECT_EQ(journal.Take(), (std::vector<std::string>{"a.Update"}));
    EXPECT_EQ(capture.CountContaining("update failed"), 1);
}

TEST_F(Bootstrap, ASecondBootstrapStaysInertAndOnlyTheFirstResetsTheFrameworkWhenDestroyed) {
    AddBootstrap("First");
    journal.Take();
    platform::log::Capture capture;

    // The component itself is added, but its creation function is not run: `extra` never exists
    // and the count stays at 3.
    auto& second = scene.CreateObject("Second").AddComponent<TestBootstrap>(
        [this](TestBootstrap& b) { b.Create<LoopProbe>(journal, "extra"); });
    EXPECT_EQ(capture.Count(
                  "[BaseInitManager::OnCreated] the registry is already complete; 'Second' creates nothing"),
              1);
    EXPECT_EQ(SingletonManager::Count(), 3u);

    scene.RunFirstFrames();
    scene.DispatchFrame();  // the inert one forwards nothing: one Update each
    EXPECT_EQ(journal.Take(), (std::vector<std::string>{"a.Update", "b.Update", "c.Update"}));

    // The registry belongs to the first bootstrap, so the end of the inert one must leave its
    // three singletons in place.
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
    // The scene is read in the initialiser list, so the stored pointer shows what a constructor
    // can already rely on.
    SceneProbe(Journal& journal, std::string name)
        : sceneAtCreation(SingletonManager::GetScene()), journal_(journal), name_(std::move(name)) {}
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
    // Both pointers in `made` dangle after this flush, so from here on the journal has to tell
    // what became of the probes.
    scene.FlushDestroyed();
    // Destruction runs in reverse order of creation, so a later singleton can still use an earlier
    // one while it goes.
    EXPECT_EQ(journal.Take(), (std::vector<std::string>{"second.destroyed", "first.destroyed"}));
    EXPECT_EQ(SingletonManager::GetScene(), nullptr);
    EXPECT_EQ(SingletonManager::Count(), 0u);
}

// The creation list picks by class, so the test needs distinct types; ShortName then tells them
// apart.
class ProbeA : public QuietProbe {};
class ProbeB : public QuietProbe {};
class ProbeC : public QuietProbe {};

TEST_F(Bootstrap, CreatesACreationListInItsOrderLeavingOutTheClassesItIsAskedTo) {
    using GameEngine::Gameplay::SingletonList;
    scene.CreateObject("Bootstrap").AddComponent<TestBootstrap>([](TestBootstrap& b) {
        // The first list gives the order and the second the classes to leave out: C, A, B without
        // A registers C and then B.
        b.CreateAll(SingletonList<ProbeC, ProbeA, ProbeB>{}, SingletonList<ProbeA>{});
    });

    std::vector<std::string> names;
    // Asking for the common base class matches all registered singletons and returns them in
    // registration order.
    for (Singletons::Singleton* s : SingletonManager::GetSingletons<Singletons::Singleton>())
        names.push_back(s->ShortName());
    EXPECT_EQ(names, (std::vector<std::string>{"ProbeC", "ProbeB"}));
}

}  // namespace
}  // namespace framework_test
