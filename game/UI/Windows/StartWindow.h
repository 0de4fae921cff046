#pragma once

#include "GameEngine/UI/Elements/UIWindow.h"

namespace platform {
class SceneObject;
}

namespace UI::Windows {

/// The start screen, created on the first Idle: start button, nickname editor, the level strip (moved
/// to (0, -200)), the money display and the shop button, created in that order at readiness (so the
/// shop button ends up first among the window's children). Hides itself on any state but Idle.
///
/// `saveWarning`, when the template sets it, is shown while the game cannot keep the player's progress
/// (the save folder is read-only or a save has failed) and hidden otherwise.
class StartWindow final : public GameEngine::UI::Elements::UIWindow {
public:
    /// The game's UIManager opens the shop; any other UI manager is logged and nothing opens.
    void OpenShop();

    platform::SceneObject* saveWarning = nullptr;

protected:
    void OnSystemReady() override;
    void OnStateChanged(GameEngine::Gameplay::State newState) override;
    void OnFrame() override;

private:
    void UpdateSaveWarning();
};

}  // namespace UI::Windows
