// The progress level: the needed score, the score-based level pass and the log line when idle.
#include <gtest/gtest.h>

#include "ScoreProgressFixture.h"
#include "platform/log.h"

namespace rules_test {
namespace {

TEST_F(ScoreProgress, TheNeededScoreGrowsEveryThirdLevel) {
    // These cases fit 10 plus the level divided by 3 in whole numbers: level 5 gives 10 + 1 = 11
    // and level 6 gives 10 + 2 = 12.
    for (const auto& [level, needed] : {std::pair{1, 10}, {2, 10}, {3, 11}, {5, 11}, {6, 12}, {9, 13}}) {
        Progress().progressLevel.Set(level);
        EXPECT_EQ(Progress().NeededScoreToComplete(), needed) << "progress level " << level;
    }
    Progress().progressLevel.Set(5);
    Game().StartGame();
    AddScores(7);
    EXPECT_EQ(Progress().ProgressPercent(), 63);  // 7 of 11, truncated
}

TEST_F(ScoreProgress, ReachingTheNeededScorePassesTheLevelWithTheProgressAlreadyRaised) {
    Game().StartGame();
    int progressSeenAtPass = 0;
    // The level is read inside the state callback, because a check after AddScores could not tell
    // whether it rose before or after the pass. The initial 0 also shows whether the callback ran
    // at all.
    Game().gameState.AddListener(GameEngine::Infrastracture::Types::Value<State>::ValueCallback([&](State s) {
        if (s == State::LevelPass)
            progressSeenAtPass = Progress().progressLevel.Get();
    }));
    AddScores(9);
    EXPECT_EQ(Game().gameState.Get(), State::Start);
    AddScores(1);
    EXPECT_EQ(Game().gameState.Get(), State::LevelPass);
    EXPECT_EQ(progressSeenAtPass, 2);
    EXPECT_EQ(engine->Prefs().GetInt("ProgressLevel", -1), 2);
}

TEST_F(ScoreProgress, TheProgressLevelIsLoggedWhenTheGameIsIdle) {
    // The fixture has already booted and gone idle, so the engine is started afresh with the
    // capture in place before the line is logged.
    StopEngine();
    GameEngine::Gameplay::BaseInitManager::ResetStaticState();
    platform::log::Capture log;
    Boot();
    RunUntilIdle();
    EXPECT_EQ(log.Count("Current progress is 1"), 1);
}

}  // namespace
}  // namespace rules_test
