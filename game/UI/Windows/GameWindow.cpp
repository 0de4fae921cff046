/*
 * Builds the race screen's elements at readiness and hides the window once the race is over. It
 * keeps no pointer to what it creates.
 */
#include "UI/Windows/GameWindow.h"

#include "UI/Elements/Buttons/RestartButton.h"
#include "UI/Elements/CurrentLevelUIElement.h"
#include "UI/Elements/MiniMapUIElement.h"
#include "UI/Elements/PlayerInputUIElement.h"
#include "UI/Elements/UltimateAbilityProgressUIElement.h"

namespace UI::Windows {

using GameEngine::Gameplay::State;

void GameWindow::OnSystemReady() {
    UIWindow::OnSystemReady();
    CreateElement<Elements::UltimateAbilityProgressUIElement>();
    CreateElement<Elements::PlayerInputUIElement>();
    CreateElement<Elements::CurrentLevelUIElement>();
    CreateElement<Elements::MiniMapUIElement>();
    CreateElement<Elements::Buttons::RestartButton>();
}

void GameWindow::OnStateChanged(State newState) {
    // A change to Start does nothing here: this hook can only hide the window, not show it again.
    if (newState != State::Start)
        Hide();
}

}  // namespace UI::Windows
