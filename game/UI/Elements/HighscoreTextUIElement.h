#pragma once

#include "GameEngine/UI/Elements/TextUIElement.h"
#include "UI/Elements/TemplateFields.h"
#include "platform/handle.h"

namespace Managers {
class ScoreManager;
}

namespace UI::Elements {

/// "Best score: " and the stored high score in the element's own text, from readiness on, on every
/// change.
class HighscoreTextUIElement final : public GameEngine::UI::Elements::TextUIElement {
public:
    /// text = "Best score: " + the high score. Listener of ScoreManager::highScore; runs inside the change.
    void OnScoreChanged();

protected:
    /// The element readiness first, then listens to the high score and writes it once.
    void OnSystemReady() override;
    /// Stops listening, then the inherited step.
    void OnDestroyed() override;

private:
    platform::Handle<Managers::ScoreManager> _scoreManager;
    TemplateFields _fields{"HighscoreTextUIElement"};
};

}  // namespace UI::Elements
