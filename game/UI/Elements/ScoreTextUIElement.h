#pragma once

#include "GameEngine/UI/Elements/TextUIElement.h"
#include "UI/Elements/TemplateFields.h"
#include "platform/handle.h"

namespace Managers {
class ScoreManager;
}

namespace UI::Elements {

/// The score of the current race in the element's own text, from readiness on, on every change.
class ScoreTextUIElement final : public GameEngine::UI::Elements::TextUIElement {
public:
    /// text = the score. Listener of ScoreManager::score; runs inside the change.
    void OnScoreChanged();

protected:
    /// The element readiness first, then listens to the score and writes it once.
    void OnSystemReady() override;
    /// Stops listening, then the inherited step.
    void OnDestroyed() override;

private:
    platform::Handle<Managers::ScoreManager> _scoreManager;
    TemplateFields _fields{"ScoreTextUIElement"};
};

}  // namespace UI::Elements
