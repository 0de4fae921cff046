// What a person sees of the screens, found the way a person finds it: the newest element of a kind
// that is on screen and ready for presses, and a finger press in the middle of it.
#pragma once

#include "GameEngine/UI/Elements/UIElement.h"
#include "platform/engine.h"
#include "platform/ui.h"

namespace holdrace {

/// True when `element` is ready (its screen has come up) and the last layout put it on screen.
bool OnScreen(platform::Engine& engine, const GameEngine::UI::Elements::UIElement& element);

/// The newest element of type T that is on screen, or nullptr. Windows and their elements are created
/// anew on every screen, so the newest one is the one in front.
template <class T>
T* FindOnScreen(platform::Engine& engine) {
    T* found = nullptr;
    engine.GetScene().ForEachObjectOfType<T>([&](T& element) {
        if (OnScreen(engine, element))
            found = &element;
    });
    return found;
}

/// Presses and lets go of the middle of `element` as a finger does: whatever covers that point gets
/// the press. False when it is not on screen or something else covers the point.
bool Press(platform::Engine& engine, const GameEngine::UI::Elements::UIElement& element);

}  // namespace holdrace
