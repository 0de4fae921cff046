/*
 * Ends the current race before starting another, since both calls run in order within one click.
 */
#include "UI/Elements/Buttons/RestartButton.h"

#include "GameEngine/Gameplay/BaseGameManager.h"

namespace UI::Elements::Buttons {

void RestartButton::OnClick() {
    if (auto* game = gameManager.Get()) {
        game->GameOver();
        game->StartGame();
    }
}

}  // namespace UI::Elements::Buttons
