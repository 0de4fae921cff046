/*
 * Passes a click on to the game manager and ignores it while there is none.
 */
#include "UI/Elements/Buttons/StartButton.h"

#include "GameEngine/Gameplay/BaseGameManager.h"

namespace UI::Elements::Buttons {

void StartButton::OnClick() {
    if (auto* game = gameManager.Get())
        game->StartGame();
}

}  // namespace UI::Elements::Buttons
