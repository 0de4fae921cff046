#pragma once

#include "GameEngine/UI/Elements/UIElement.h"

namespace platform::ui {
class Text;
}

namespace GameEngine::UI::Elements {

/// An element that owns the UI text on its own object (taken in the creation hook; null without one).
class TextUIElement : public UIElement {
protected:
    void OnCreated() override;

    platform::ui::Text* text = nullptr;
};

}  // namespace GameEngine::UI::Elements
