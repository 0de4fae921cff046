/*
 * Fills the won-race screen at readiness and hides it when the state moves on from LevelPass. The
 * strip and the leaderboard are shared with the lost-race screen, so each is told by Init which
 * outcome to show.
 */
#include "UI/Windows/LevelCompleteWindow.h"

#include "UI/Elements/Buttons/ReloadGameButton.h"
#include "UI/Elements/Buttons/ShopButton.h"
#include "UI/Elements/EarnedMoneyUIElement.h"
#include "UI/Elements/LeaderboardUIElement.h"
#include "UI/Elements/LevelProgressUIElement.h"

namespace UI::Windows {

using GameEngine::Gameplay::State;

void LevelCompleteWindow::OnSystemReady() {
    UIWindow::OnSystemReady();
    if (auto* progress = CreateElement<Elements::LevelProgressUIElement>())
        progress->Init(Elements::LevelProgressUIElement::State::Complete);
    CreateElement<Elements::Buttons::ReloadGameButton>();
    // Init has to follow creation directly, as the pointer is not kept; a null result skips only
    // this Init.
    if (auto* leaderboard = CreateElement<Elements::LeaderboardUIElement>())
        leaderboard->Init(Elements::LeaderboardUIElement::State::Complete);
    CreateElement<Elements::EarnedMoneyUIElement>();
    CreateElement<Elements::Buttons::ShopButton>();
}

void LevelCompleteWindow::OnStateChanged(State newState) {
    if (newState != State::LevelPass)
        Hide();
}

}  // namespace UI::Windows
