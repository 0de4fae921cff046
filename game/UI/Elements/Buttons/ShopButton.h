#pragma once

#include <string>

#include "GameEngine/UI/Elements/UIElement.h"

namespace platform::ui {
class Text;
}

namespace UI::Elements::Buttons {

/// Opens the garage shop from the start and end screens.
class ShopButton final : public GameEngine::UI::Elements::UIElement {
public:
    /// The caption.
    void Init(const std::string& title);
    /// OpenShop() of the game's UIManager; logged, and nothing opens, before the button is ready or
    /// under another UI manager.
    void OnClick();

    platform::ui::Text* buttonText = nullptr;
};

}  // namespace UI::Elements::Buttons
