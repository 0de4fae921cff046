#pragma once

#include <cstdint>

#include "GameEngine/UI/Elements/UIElement.h"
#include "UI/Elements/TemplateFields.h"
#include "platform/handle.h"

namespace platform::ui {
class Image;
class Text;
}  // namespace platform::ui
namespace Managers {
class ProgressManager;
class ScoreManager;
}  // namespace Managers

namespace UI::Elements {

/// The level strip: the current progress level and the next one around a bar filled with the share of
/// the level's needed score reached so far. Reset on entering Start (and at readiness in Start); the fill
/// follows every change of the score from readiness until the element is destroyed.
class ProgressBarUIElement final : public GameEngine::UI::Elements::UIElement {
public:
    platform::Handle<platform::ui::Text> currentLevelText;
    platform::Handle<platform::ui::Text> nextLevelText;
    /// A filled image; its fill amount runs from 0 to 1.
    platform::Handle<platform::ui::Image> progressImage;

    /// currentLevelText = progress level, nextLevelText = progress level + 1, fill 0.
    void SetInitialState();
    /// Fill = ProgressManager::Progress() (score over the score the level needs).
    void UpdateProgressBar();
    /// Listener of ScoreManager::score; runs inside the change.
    void OnScoreChanged(int32_t newScore);

protected:
    /// Takes both managers and listens to the score, then the element readiness (which runs the state
    /// hook at once).
    void OnSystemReady() override;
    void OnGameStarted() override;
    /// The inherited step, then stops listening to the score.
    void OnDestroyed() override;

private:
    platform::Handle<Managers::ScoreManager> _scoreManager;
    platform::Handle<Managers::ProgressManager> _progressManager;
    TemplateFields _fields{"ProgressBarUIElement"};
};

}  // namespace UI::Elements
