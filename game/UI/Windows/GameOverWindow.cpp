/*
 * Fills the lost-race screen at readiness and hides it when the game returns to Idle or Start. The
 * inherited readiness runs first and may already call one of those hooks, so the window can be
 * told to hide before its elements are created.
 */
#include "UI/Windows/GameOverWindow.h"

#include "UI/Elements/Buttons/ReloadGameButton.h"
#include "UI/Elements/Buttons/ShopButton.h"
#include "UI/Elements/LeaderboardUIElement.h"
#include "UI/Elements/LevelProgressUIElement.h"

namespace UI::Windows {

void GameOverWindow::OnSystemReady() {
    UIWindow::OnSystemReady();
    // Init is skipped when no element was created; the ones after it are still made.
    if (auto* progress = CreateElement<Elements::LevelProgressUIElement>())
        progress->Init(Elements::LevelProgressUIElement::State::Fail);
    CreateElement<Elements::Buttons::ReloadGameButton>();
    if (auto* leaderboard = CreateElement<Elements::LeaderboardUIElement>())
        leaderboard->Init(Elements::LeaderboardUIElement::State::Fail);
    CreateElement<Elements::Buttons::ShopButton>();
}

void GameOverWindow::OnGameIdle() {
    Hide();
    UIWindow::OnGameIdle();
}

void GameOverWindow::OnGameStarted() {
    Hide();
    UIWindow::OnGameStarted();
}

}  // namespace UI::Windows
