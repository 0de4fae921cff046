/*
 * Sets the caption from the game state at readiness and starts the next race on a click.
 */
#include "UI/Elements/Buttons/ReloadGameButton.h"

#include "GameEngine/Gameplay/BaseGameManager.h"
#include "platform/ui.h"

namespace UI::Elements::Buttons {

using GameEngine::Gameplay::State;

void ReloadGameButton::OnSystemReady() {
    UIElement::OnSystemReady();
    SetText();
}

void ReloadGameButton::SetText() {
    // LevelPass alone selects the claim caption; a later state change shows only if this runs
    // again.
    if (buttonText)
        buttonText->SetText(GameState() == State::LevelPass ? ClaimCaption : ContinueCaption);
}

void ReloadGameButton::OnClick() {
    if (auto* game = gameManager.Get())
        game->StartGame();
}

}  // namespace UI::Elements::Buttons
