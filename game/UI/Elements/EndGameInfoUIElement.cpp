/*
 * Fills four texts with the level, the progress, the score sum and the high score. OnSystemReady
 * stores both managers and then runs Init, whose setters each read one manager and write one text.
 * The level and progress setters choose their wording by the game state, so that state has to be
 * settled before the element becomes ready.
 */
#include "UI/Elements/EndGameInfoUIElement.h"

#include <fmt/format.h>

#include <string>

#include "GameEngine/Infrastracture/Singletons/SingletonManager.h"
#include "Managers/ProgressManager.h"
#include "Managers/ScoreManager.h"
#include "platform/log.h"
#include "platform/ui.h"

namespace UI::Elements {

using GameEngine::Gameplay::State;
using GameEngine::Infrastracture::Singletons::SingletonManager;

void EndGameInfoUIElement::OnSystemReady() {
    UIElement::OnSystemReady();
    _progressManager = SingletonManager::Get<Managers::ProgressManager>();
    _scoreManager = SingletonManager::Get<Managers::ScoreManager>();
    // One message covers all six pointers and does not stop the fill. Each setter tests its own
    // text and manager again, so a missing scoreText still leaves the other three texts written.
    if (!_progressManager || !_scoreManager || !levelText || !progressText || !scoreText || !highscoreText)
        platform::log::Error(
            "[EndGameInfoUIElement::Init] {0} lacks a manager or one of levelText, progressText, scoreText, "
            "highscoreText; those are left as they are",
            Object().Name());
    Init();
}

void EndGameInfoUIElement::Init() {
    SetLevelText();
    SetProgressText();
    SetScoreText();
    SetHighscoreText();
}

void EndGameInfoUIElement::SetLevelText() {
    if (!levelText || !_progressManager)
        return;
    const int progressLevel = _progressManager->progressLevel.Get();
    // With a progressLevel of 5, GameOver reads "LEVEL 5" and any other state reads "LEVEL 4".
    levelText->SetText(
        fmt::format("LEVEL {0}", GameState() == State::GameOver ? progressLevel : progressLevel - 1));
}

void EndGameInfoUIElement::SetProgressText() {
    if (!progressText || !_progressManager)
        return;
    // This is the same GameOver test as in SetLevelText; the two must stay alike, or the text
    // could say "PASSED" beside the number of a level still being played.
    if (GameState() == State::GameOver) {
        progressText->SetText(fmt::format("COMPLETED {0} %", _progressManager->ProgressPercent()));
        progressText->SetColor(param.inProgressColor);
    } else {
        progressText->SetText("PASSED");
        progressText->SetColor(param.completeLevelColor);
    }
}

void EndGameInfoUIElement::SetScoreText() {
    if (scoreText && _scoreManager)
        scoreText->SetText(std::to_string(_scoreManager->scoresSum.Get()));
}

void EndGameInfoUIElement::SetHighscoreText() {
    if (highscoreText && _scoreManager)
        highscoreText->SetText(std::to_string(_scoreManager->highScore.Get()));
}

}  // namespace UI::Elements
