/*
 * Shows the current and next level numbers and a bar that follows the level's progress.
 * OnGameStarted writes the numbers and empties the bar; after that each score change leads through
 * OnScoreChanged to UpdateProgressBar. The score is only the trigger, and the amount shown comes
 * from the progress manager.
 */
#include "UI/Elements/ProgressBarUIElement.h"

#include <string>

#include "GameEngine/Infrastracture/Singletons/SingletonManager.h"
#include "Managers/ProgressManager.h"
#include "Managers/ScoreManager.h"
#include "platform/ui.h"

namespace UI::Elements {

using GameEngine::Infrastracture::Singletons::SingletonManager;

void ProgressBarUIElement::OnSystemReady() {
    // The managers and the listener are set up before the inherited step, so anything that step
    // calls finds them in place.
    _progressManager = SingletonManager::Get<Managers::ProgressManager>();
    _scoreManager = SingletonManager::Get<Managers::ScoreManager>();
    if (auto* scores = _scoreManager.Get())
        scores->score.AddListener(this, &ProgressBarUIElement::OnScoreChanged);
    UIElement::OnSystemReady();
}

void ProgressBarUIElement::OnDestroyed() {
    UIElement::OnDestroyed();
    if (auto* scores = _scoreManager.Get())
        scores->score.RemoveListener(this, &ProgressBarUIElement::OnScoreChanged);
    _scoreManager.Reset();
}

void ProgressBarUIElement::OnGameStarted() {
    SetInitialState();
}

void ProgressBarUIElement::SetInitialState() {
    if (const auto* progress = _progressManager.Get()) {
        // The level is widened to 64 bits, so adding 1 for the next level does not overflow even
        // at the largest 32-bit value.
        const int64_t level = progress->progressLevel.Get();
        if (auto* current = _fields.Get(currentLevelText, "currentLevelText"))
            current->SetText(std::to_string(level));
        if (auto* next = _fields.Get(nextLevelText, "nextLevelText"))
            next->SetText(std::to_string(level + 1));
    }
    // This stands outside the manager test, so the bar is emptied even when there is no progress
    // manager.
    if (auto* image = _fields.Get(progressImage, "progressImage"))
        image->SetFillAmount(0);
}

void ProgressBarUIElement::OnScoreChanged(int32_t newScore) {
    (void)newScore;
    // The new score is not used as the fill, since a raw score says nothing about how much of the
    // level is done.
    UpdateProgressBar();
}

void ProgressBarUIElement::UpdateProgressBar() {
    const auto* progress = _progressManager.Get();
    auto* image = _fields.Get(progressImage, "progressImage");
    // If the manager or the image is missing, the bar keeps the amount it had.
    if (progress && image)
        image->SetFillAmount(progress->Progress());
}

}  // namespace UI::Elements
