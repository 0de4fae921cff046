/*
 * Keeps a label equal to the current score. Readiness attaches a listener to the score manager's
 * value, and each later change runs the same method, which reads the score again because it is
 * passed no value.
 */
#include "UI/Elements/ScoreTextUIElement.h"

#include <string>

#include "GameEngine/Infrastracture/Singletons/SingletonManager.h"
#include "Managers/ScoreManager.h"
#include "platform/ui.h"

namespace UI::Elements {

using GameEngine::Infrastracture::Singletons::SingletonManager;

void ScoreTextUIElement::OnSystemReady() {
    TextUIElement::OnSystemReady();
    _scoreManager = SingletonManager::Get<Managers::ScoreManager>();
    if (auto* scores = _scoreManager.Get())
        scores->score.AddListener(this, &ScoreTextUIElement::OnScoreChanged);
    // Writes the score already held, so the label does not have to wait for a first change.
    OnScoreChanged();
}

void ScoreTextUIElement::OnDestroyed() {
    if (auto* scores = _scoreManager.Get())
        scores->score.RemoveListener(this, &ScoreTextUIElement::OnScoreChanged);
    // The handle is dropped only after the listener is removed, because it is the way to the
    // score.
    _scoreManager.Reset();
    TextUIElement::OnDestroyed();
}

void ScoreTextUIElement::OnScoreChanged() {
    const auto* scores = _scoreManager.Get();
    auto* label = _fields.Get(text, "text (a Text on the element's object)");
    if (scores && label)
        label->SetText(std::to_string(scores->score.Get()));
}

}  // namespace UI::Elements
