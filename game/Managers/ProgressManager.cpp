/*
 * Ties the stored level to the score: after OnSystemReady each score change is checked against a
 * threshold, and reaching it raises and saves the level, then reports the pass to the game
 * manager. The threshold is computed from the current level on every call, so it moves as the
 * level rises.
 */
#include "Managers/ProgressManager.h"

#include <limits>

#include "GameEngine/Infrastracture/Singletons/SingletonManager.h"
#include "Managers/ScoreManager.h"
#include "platform/log.h"

namespace Managers {

using GameEngine::Infrastracture::Singletons::SingletonManager;

ProgressManager::ProgressManager() {
    if (progressLevel.Get() < 1) {
        platform::log::Warning("[ProgressManager] stored progress level {0} is below 1; using 1",
                               progressLevel.Get());
        progressLevel.Set(1, true);
    }
}

void ProgressManager::OnSystemReady() {
    _scoreManager = SingletonManager::Get<ScoreManager>();
    if (_scoreManager)
        _scoreManager->score.AddListener(this, &ProgressManager::OnScoreChanged);
}

void ProgressManager::Dispose() {
    // _scoreManager stays null until OnSystemReady has found it, so disposing earlier has no
    // listener to remove.
    if (_scoreManager)
        _scoreManager->score.RemoveListener(this, &ProgressManager::OnScoreChanged);
    SingletonWithGameState::Dispose();
}

void ProgressManager::OnGameIdle() {
    platform::log::Info("Current progress is {0}", progressLevel.Get());
}

int ProgressManager::NeededScoreToComplete() const {
    return progressLevel.Get() / IncreasePerScore + DefaultNeededScore;
}

float ProgressManager::Progress() const {
    const int score = _scoreManager ? _scoreManager->score.Get() : 0;
    return static_cast<float>(score) / static_cast<float>(NeededScoreToComplete());
}

int ProgressManager::ProgressPercent() const {
    return static_cast<int>(Progress() * 100.0f);
}

void ProgressManager::IncreaseLevel() {
    // A damaged save may hold the largest level already; it stays there rather than wrap to negative.
    const int32_t level = progressLevel.Get();
    progressLevel.Set(level < std::numeric_limits<int32_t>::max() ? level + 1 : level);
    progressLevel.Save();
}

void ProgressManager::OnScoreChanged(int32_t newScore) {
    if (newScore < NeededScoreToComplete())
        return;
    // The level rises before LevelPass, so code run by the pass already reads the new level and
    // threshold. At level 2 a score of 10 passes; the level becomes 3, 11 points are needed, and
    // ProgressPercent gives 90 for that same score.
    IncreaseLevel();
    if (auto* manager = gameManager.Get())
        manager->LevelPass();
}

}  // namespace Managers
