/*
 * Drives the game state through its transitions and compares the order of the notifications that
 * probes write into one journal. A bootstrap creates the game manager, two state managers and the
 * dispatcher that carries the delayed change to Idle. Behaviours are added before or after it,
 * since the moment they become ready decides what they receive. Taking the journal also empties
 * it, so each comparison covers just the events since the previous take.
 */
#include <gtest/gtest.h>

#include <stdexcept>

#include "GameEngine/Gameplay/BaseGameManager.h"
#include "MainThreadManager.h"
#include "framework_fixture.h"
#include "framework_probes.h"

namespace framework_test {
namespace {

using Entries = std::vector<std::string>;

// The framework's part of the game manager, without the race rules built on it.
class GameManagerProbe : public GameEngine::Gameplay::BaseGameManager {};

class GameState : public CleanFramework {
protected:
    // The probe gets its journal and name only after AddComponent has returned, so call this
    // before RunFirstFrames or a bootstrap makes it ready and its hooks start to write.
    StateBehaviourProbe& AddBehaviour(const std::string& name) {
        auto& b = engine.Scene().CreateObject(name).AddComponent<StateBehaviourProbe>();
        b.journal = &journal;
        b.name = name;
        return b;
    }

    // The bootstrap: the game manager, two state managers, and main-thread dispatch for the Idle delay.
    void AddBootstrap() {
        // The order of the Create calls is the order of notification, which is why mgrA comes
        // before mgrB in the expected journals.
        engine.Scene().CreateObject("Bootstrap").AddComponent<TestBootstrap>([this](TestBootstrap& b) {
            gameManager = &b.Create<GameManagerProbe>();
            b.Create<StateManagerProbe>(journal, "mgrA");
            b.Create<StateManagerProbe>(journal, "mgrB");
            b.Create<MainThreadManager>();
        });
    }

    // Runs one frame at a time until the delayed change arrives, and gives up after 60. A failed
    // ASSERT returns from this helper only, so the calling test goes on after it.
    void RunUntilIdle() {
        for (int i = 0; i < 60 && gameManager->gameState.Get() != State::Idle; ++i) engine.RunFrames(1);
        ASSERT_EQ(gameManager->gameState.Get(), State::Idle);
    }

    Journal journal;
    HeadlessEngine engine;  // after the journal: the scene's probes write into it while it goes
    // Null until AddBootstrap has run, and RunUntilIdle dereferences it, so the bootstrap must
    // come first. The pointer is borrowed: the singleton ends with its bootstrap.
    GameManagerProbe* gameManager = nullptr;
};

TEST_F(GameState, NotifiesManagersThenBehavioursHooksThenTheLogLineThenBehavioursOnStateChanged) {
    AddBehaviour("early");
    engine.Scene().RunFirstFrames();  // ready only when the bootstrap completes the registry
    AddBootstrap();
    AddBehaviour("late");
    engine.Scene().RunFirstFrames();
    // The managers report the initial None while the bootstrap runs, before the waiting `early` is
    // made ready; `late` follows in its own first frame.
    EXPECT_EQ(journal.Take(), (Entries{"mgrA.OnStateChanged(None)", "mgrB.OnStateChanged(None)",
                                       "early.OnSystemReady", "late.OnSystemReady"}));

    // A manager receives its specific hook and OnStateChanged back to back before the next
    // manager's turn. Behaviours get them apart: first the specific hook for both, then
    // OnStateChanged among the state's listeners in the order they subscribed.
    RunUntilIdle();
    // `early` listened before the game manager added its log line, `late` after.
    EXPECT_EQ(journal.Take(),
              (Entries{"mgrA.OnGameIdle", "mgrA.OnStateChanged(Idle)", "mgrB.OnGameIdle",
                       "mgrB.OnStateChanged(Idle)", "early.OnGameIdle", "late.OnGameIdle",
                       "early.OnStateChanged(Idle)", "log:Idle", "late.OnStateChanged(Idle)"}));

    gameManager->StartGame();
    EXPECT_EQ(journal.Take(),
              (Entries{"mgrA.OnGameStarted", "mgrA.OnStateChanged(Start)", "mgrB.OnGameStarted",
                       "mgrB.OnStateChanged(Start)", "early.OnGameStarted", "late.OnGameStarted",
                       "early.OnStateChanged(Start)", "log:Start", "late.OnStateChanged(Start)"}));
}

TEST_F(GameState, SettingTheHeldStateDoesNothingAndARestartRunsBothChangesInFull) {
    AddBootstrap();
    RunUntilIdle();
    gameManager->StartGame();
    journal.Take();

    gameManager->StartGame();
    EXPECT_TRUE(journal.Take().empty());

    // Two changes in a row are not merged: each gives four manager entries and one log line, ten
    // in all.
    gameManager->GameOver();
    gameManager->StartGame();
    EXPECT_EQ(journal.Take(), (Entries{"mgrA.OnGameOver", "mgrA.OnStateChanged(GameOver)", "mgrB.OnGameOver",
                                       "mgrB.OnStateChanged(GameOver)", "log:GameOver", "mgrA.OnGameStarted",
                                       "mgrA.OnStateChanged(Start)", "mgrB.OnGameStarted",
                                       "mgrB.OnStateChanged(Start)", "log:Start"}));

    gameManager->LevelPass();
    EXPECT_EQ(journal.Take(),
              (Entries{"mgrA.OnLevelPassed", "mgrA.OnStateChanged(LevelPass)", "mgrB.OnLevelPassed",
                       "mgrB.OnStateChanged(LevelPass)", "log:LevelPass"}));
}

TEST_F(GameState, ABehaviourGetsOnlyTheSpecificHookOfTheStateItBecomesReadyIn) {
    AddBootstrap();
    journal.Take();
    AddBehaviour("atNone");
    engine.Scene().RunFirstFrames();
    EXPECT_EQ(journal.Take(), (Entries{"atNone.OnSystemReady"}));  // None has no hook

    RunUntilIdle();
    gameManager->StartGame();
    journal.Take();
    // The state is already Start when this behaviour becomes ready, so it catches up through
    // OnGameStarted alone, without an OnStateChanged(Start).
    AddBehaviour("atStart");
    engine.Scene().RunFirstFrames();
    EXPECT_EQ(journal.Take(), (Entries{"atStart.OnSystemReady", "atStart.OnGameStarted"}));

    gameManager->GameOver();
    Entries entries = journal.Take();
    // A count of one shows that becoming ready during a race subscribed the behaviour exactly once
    // to later changes.
    EXPECT_EQ(std::count(entries.begin(), entries.end(), "atStart.OnStateChanged(GameOver)"), 1);
}

TEST_F(GameState, DestroyedBehavioursGetNoHooksAndOneThatNeverBecameReadyIsDestroyedHarmlessly) {
    AddBootstrap();
    auto& gone = AddBehaviour("gone");
    engine.Scene().RunFirstFrames();
    auto& neverReady = engine.Scene().CreateObject("inactive").AddComponent<StateBehaviourProbe>();
    // Switched off before its first frame, so RunFirstFrames passes it by and it stays unready.
    neverReady.Object().SetActive(false);
    engine.Scene().RunFirstFrames();
    EXPECT_FALSE(neverReady.IsReady());
    const size_t listeners = gameManager->gameState.ListenerCount();

    engine.Scene().Destroy(gone.Object());
    engine.Scene().Destroy(neverReady.Object());
    engine.Scene().FlushDestroyed();
    // The difference of 2 means that the probe that never became ready held a listener as well,
    // and that its destruction has to remove it.
    EXPECT_EQ(gameManager->gameState.ListenerCount(), listeners - 2);

    journal.Take();
    RunUntilIdle();
    for (const std::string& entry : journal.Take())
        EXPECT_EQ(entry.rfind("gone.", 0), std::string::npos) << entry;
}

TEST_F(GameState, AManagerCreatedDuringARaceRunsTheStartHooksInItsInitHook) {
    AddBootstrap();
    RunUntilIdle();
    gameManager->StartGame();
    journal.Take();

    // No bootstrap creates this one, so the test runs its init hook by hand through UpdateText.
    // The registry is complete and the state is Start, so both hooks run inside that call.
    StateManagerProbe late(journal, "late");
    late.UpdateText();
    EXPECT_EQ(journal.Take(), (Entries{"late.OnGameStarted", "late.OnStateChanged(Start)"}));

    late.UpdateText();  // a second init hook does not subscribe twice
    gameManager->GameOver();
    Entries entries = journal.Take();
    EXPECT_EQ(std::count(entries.begin(), entries.end(), "late.OnGameOver"), 1);
}

TEST_F(GameState, AStateOutsideTheEnumerationFailsWithAnOutOfRangeError) {
    AddBootstrap();
    EXPECT_THROW(gameManager->gameState.Set(static_cast<State>(9)), std::out_of_range);
    // The value is stored before the error is raised, so the state stays 9 and is not rolled back.
    EXPECT_EQ(static_cast<int>(gameManager->gameState.Get()), 9);
}

TEST_F(GameState, DisposingTheGameManagerRemovesItsLogLineAndItsRegistration) {
    AddBootstrap();
    RunUntilIdle();
    journal.Take();

    // Dispose does not destroy the object. Its state can still be changed and still reaches mgrA,
    // while the log line and the registration are gone.
    gameManager->Dispose();
    gameManager->StartGame();

    Entries entries = journal.Take();
    EXPECT_EQ(std::count(entries.begin(), entries.end(), "log:Start"), 0);
    EXPECT_EQ(std::count(entries.begin(), entries.end(), "mgrA.OnGameStarted"), 1);
    EXPECT_FALSE(Singletons::SingletonManager::Contains(*gameManager));
}

}  // namespace
}  // namespace framework_test
