/*
 * Looks up the text before the base creation step, so that step already finds it set.
 */
#include "GameEngine/UI/Elements/TextUIElement.h"

#include "platform/ui.h"

namespace GameEngine::UI::Elements {

void TextUIElement::OnCreated() {
    text = Object().GetComponent<platform::ui::Text>();
    UIElement::OnCreated();
}

}  // namespace GameEngine::UI::Elements
