#pragma once

#include "GameEngine/UI/Elements/UIWindow.h"

namespace UI::Windows {

/// The screen of a won race, created on every LevelPass: the level strip and the leaderboard (both in
/// their Complete state), the claim button, the money just earned and the shop button. Hides itself on
/// any state but LevelPass.
class LevelCompleteWindow final : public GameEngine::UI::Elements::UIWindow {
protected:
    void OnSystemReady() override;
    void OnStateChanged(GameEngine::Gameplay::State newState) override;
};

}  // namespace UI::Windows
