// The score and the high score over a run of races.
#include <gtest/gtest.h>

#include "ScoreProgressFixture.h"

namespace rules_test {
namespace {

TEST_F(ScoreProgress, TheHighScoreIsTheBestSumOverRacesUntilALoss) {
    Game().StartGame();
    AddScores(4);
    Game().WinLevel();
    Game().StartGame();
    EXPECT_EQ(Score().score.Get(), 0);
    AddScores(5);
    Game().GameOver();
    EXPECT_EQ(Score().highScore.Get(), 9);
    EXPECT_EQ(engine->Prefs().GetInt("highscore", -1), 9);
    Game().StartGame();
    EXPECT_EQ(Score().scoresSum.Get(), 0);
    AddScores(2);
    Game().GameOver();
    EXPECT_EQ(Score().highScore.Get(), 9);
}

}  // namespace
}  // namespace rules_test
