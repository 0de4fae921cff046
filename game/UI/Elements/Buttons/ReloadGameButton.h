#pragma once

#include "GameEngine/Infrastracture/Interfaces/IButton.h"
#include "GameEngine/UI/Elements/UIElement.h"

namespace platform::ui {
class Text;
}

namespace UI::Elements::Buttons {

/// The end screens' main button: the next race starts straight from the end screen. Its caption reads
/// "Claim" after a won race and "Continue" otherwise, set once at readiness.
class ReloadGameButton final : public GameEngine::UI::Elements::UIElement,
                               public GameEngine::Infrastracture::Interfaces::IButton {
public:
    static constexpr const char* ClaimCaption = "Claim";
    static constexpr const char* ContinueCaption = "Continue";

    /// StartGame() of the game manager; a press before the button is ready does nothing.
    void OnClick() override;
    /// The caption for the current game state.
    void SetText();

    platform::ui::Text* buttonText = nullptr;

protected:
    void OnSystemReady() override;
};

}  // namespace UI::Elements::Buttons
