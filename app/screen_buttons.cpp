/*
 * Tells whether a UI element can be seen and taps it through the engine's UI, but only after that
 * same visibility check.
 */
#include "screen_buttons.h"

namespace holdrace {

bool OnScreen(platform::Engine& engine, const GameEngine::UI::Elements::UIElement& element) {
    if (!element.IsReady())
        return false;
    const auto* rect = element.Object().GetComponent<platform::ui::RectLayout>();
    return rect && engine.UI().WasLaidOut(*rect);
}

bool Press(platform::Engine& engine, const GameEngine::UI::Elements::UIElement& element) {
    if (!OnScreen(engine, element))
        return false;
    // OnScreen has just found this component, so the pointer is not null.
    return engine.UI().Tap(*element.Object().GetComponent<platform::ui::RectLayout>());
}

}  // namespace holdrace
