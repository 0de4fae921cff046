#pragma once

#include "GameEngine/UI/Elements/UIWindow.h"

namespace UI::Windows {

/// The race screen, created on every Start: ability meter, hold area, level caption, mini-map and restart
/// button, created in that order at readiness. Hides itself on any state but Start.
class GameWindow final : public GameEngine::UI::Elements::UIWindow {
protected:
    void OnSystemReady() override;
    void OnStateChanged(GameEngine::Gameplay::State newState) override;
};

}  // namespace UI::Windows
