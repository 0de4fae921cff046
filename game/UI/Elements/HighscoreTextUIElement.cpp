/*
 * Keeps a text in step with the stored high score by listening to the score manager's value.
 * OnSystemReady subscribes and writes the text, OnScoreChanged rewrites it, and OnDestroyed
 * removes the same listener.
 */
#include "UI/Elements/HighscoreTextUIElement.h"

#include <string>

#include "GameEngine/Infrastracture/Singletons/SingletonManager.h"
#include "Managers/ScoreManager.h"
#include "platform/ui.h"

namespace UI::Elements {

using GameEngine::Infrastracture::Singletons::SingletonManager;

void HighscoreTextUIElement::OnSystemReady() {
    TextUIElement::OnSystemReady();
    _scoreManager = SingletonManager::Get<Managers::ScoreManager>();
    if (auto* scores = _scoreManager.Get())
        scores->highScore.AddListener(this, &HighscoreTextUIElement::OnScoreChanged);
    // The listener reports changes, so the value already stored at this point is written by a
    // direct call.
    OnScoreChanged();
}

void HighscoreTextUIElement::OnDestroyed() {
    // The removal goes through the handle, so it has to come before the Reset below; a null
    // manager skips it.
    if (auto* scores = _scoreManager.Get())
        scores->highScore.RemoveListener(this, &HighscoreTextUIElement::OnScoreChanged);
    _scoreManager.Reset();
    TextUIElement::OnDestroyed();
}

void HighscoreTextUIElement::OnScoreChanged() {
    const auto* scores = _scoreManager.Get();
    auto* label = _fields.Get(text, "text (a Text on the element's object)");
    if (scores && label)
        label->SetText("Best score: " + std::to_string(scores->highScore.Get()));
}

}  // namespace UI::Elements
