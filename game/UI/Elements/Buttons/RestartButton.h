#pragma once

#include "GameEngine/Infrastracture/Interfaces/IButton.h"
#include "GameEngine/UI/Elements/UIElement.h"

namespace UI::Elements::Buttons {

/// The race screen's restart button: the race is given up (GameOver) and a new one starts, in one step.
class RestartButton final : public GameEngine::UI::Elements::UIElement,
                            public GameEngine::Infrastracture::Interfaces::IButton {
public:
    /// GameOver(), then StartGame() of the game manager; a press before the button is ready does nothing.
    void OnClick() override;
};

}  // namespace UI::Elements::Buttons
