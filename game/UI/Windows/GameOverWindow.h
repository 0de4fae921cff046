#pragma once

#include "GameEngine/UI/Elements/UIWindow.h"

namespace UI::Windows {

/// The screen of a lost race, created on every GameOver: the level strip and the leaderboard (both in
/// their Fail state), the continue button and the shop button. Hides itself when the Idle or Start hook
/// runs, also the one its own readiness runs: a window that becomes ready after a restart has already
/// moved on to Start hides at once.
class GameOverWindow final : public GameEngine::UI::Elements::UIWindow {
protected:
    void OnSystemReady() override;
    void OnGameIdle() override;
    void OnGameStarted() override;
};

}  // namespace UI::Windows
