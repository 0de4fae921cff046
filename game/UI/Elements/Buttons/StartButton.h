#pragma once

#include "GameEngine/Infrastracture/Interfaces/IButton.h"
#include "GameEngine/UI/Elements/UIElement.h"

namespace UI::Elements::Buttons {

/// The start screen's main button: the race starts.
class StartButton final : public GameEngine::UI::Elements::UIElement,
                          public GameEngine::Infrastracture::Interfaces::IButton {
public:
    /// StartGame() of the game manager; a press before the button is ready does nothing.
    void OnClick() override;
};

}  // namespace UI::Elements::Buttons
