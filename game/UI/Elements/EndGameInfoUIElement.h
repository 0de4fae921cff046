#pragma once

#include "GameEngine/UI/Elements/UIElement.h"
#include "GameEngine/Utilities/BaseParams.h"
#include "platform/math.h"

namespace platform::ui {
class Text;
}

namespace Managers {
class ProgressManager;
class ScoreManager;
}  // namespace Managers

namespace UI::Elements {

/// A summary of the game so far: the level, how far its score has come (or that it was passed), the
/// score sum and the high score. Filled once, when it becomes ready. No window of the game creates it.
/// Main thread only.
class EndGameInfoUIElement : public GameEngine::UI::Elements::UIElement {
public:
    /// The colours of the progress text, set on the template.
    class Params : public GameEngine::Utilities::BaseParams {
    public:
        platform::Color inProgressColor{1.0f, 0.624f, 0.102f, 1};       // #FF9F1A
        platform::Color completeLevelColor{0.180f, 0.835f, 0.451f, 1};  // #2ED573
    };

    platform::ui::Text* levelText = nullptr;
    platform::ui::Text* progressText = nullptr;
    platform::ui::Text* scoreText = nullptr;
    platform::ui::Text* highscoreText = nullptr;
    Params param;

    /// SetLevelText, SetProgressText, SetScoreText, SetHighscoreText, in this order.
    void Init();
    /// "LEVEL {0}" with the progress level in GameOver, and with the progress level − 1 in every other
    /// state (a pass has already raised it).
    void SetLevelText();
    /// GameOver: "COMPLETED {0} %" with Progress × 100 truncated, in inProgressColor; otherwise
    /// "PASSED" in completeLevelColor.
    void SetProgressText();
    /// The score sum since the last lost race.
    void SetScoreText();
    void SetHighscoreText();

protected:
    /// The element readiness, the two managers, then Init().
    void OnSystemReady() override;

private:
    Managers::ProgressManager* _progressManager = nullptr;
    Managers::ScoreManager* _scoreManager = nullptr;
};

}  // namespace UI::Elements
