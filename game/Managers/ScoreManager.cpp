/*
 * Counts points per race and across races, comparing the running sum with the stored best whenever
 * a race is won or lost.
 */
#include "Managers/ScoreManager.h"

namespace Managers {

void ScoreManager::OnGameIdle() {
    score.ResetValue();
}

void ScoreManager::OnGameStarted() {
    score.ResetValue();
    if (_needResetScoresSum) {
        scoresSum.ResetValue();
        _needResetScoresSum = false;
    }
}

void ScoreManager::OnGameOver() {
    CheckHighscore();
    // Only flagged here, so the final sum stays readable until the next race starts.
    _needResetScoresSum = true;
}

void ScoreManager::OnLevelPassed() {
    CheckHighscore();
}

void ScoreManager::AddScore() {
    ++score;
    ++scoresSum;
}

void ScoreManager::CheckHighscore() {
    if (highScore.Get() < scoresSum.Get()) {
        highScore.Set(scoresSum.Get());
        highScore.Save();
    }
}

}  // namespace Managers
