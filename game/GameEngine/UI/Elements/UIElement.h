#pragma once

#include "GameEngine/Infrastracture/BehaviourExtended.h"
#include "GameEngine/Infrastracture/Types/Event.h"
#include "platform/handle.h"

namespace GameEngine::UI {
class BaseUIManager;
}

namespace GameEngine::UI::Elements {

/// A piece of the screen-space user interface: a scene behaviour on the root object of a template. It
/// does not draw or hide itself; it announces showing and hiding through Shown and Hidden, and the effect
/// components on its object (fade, visibility, destroy) decide what that looks like.
///
/// At its first frame the object's name must be exactly the element's short class name ("GameWindow"
/// for GameWindow); otherwise the first frame fails with "Название класса не совпадает с именем объекта"
/// (logged) and the element stays inert: never shown by its first frame, never ready. Then Shown is
/// raised (so the effects run their show step) and the element becomes ready now or when the registry
/// completes; readiness sets uiManager and runs the current state's hook. Main thread only.
class UIElement : public Infrastracture::BehaviourExtended {
public:
    /// Raised by Show(), and once at the first frame. Listeners run synchronously, inside the call.
    Infrastracture::Types::Event<> Shown;
    /// Raised by Hide(). Listeners run synchronously; an effect may destroy the object (at the end of
    /// the frame), so code later in the same frame still sees it.
    Infrastracture::Types::Event<> Hidden;

    /// Raises Shown. There is no visibility flag: showing twice raises Shown twice.
    void Show();
    /// Raises Hidden. Window templates may bind a close button to it.
    void Hide();

protected:
    void OnFirstFrame() override;
    /// uiManager = the registry's BaseUIManager, then the base readiness (game-state hooks).
    void OnSystemReady() override;

    /// The name check, Shown, then the base first frame. Windows run their own check first.
    void ElementFirstFrame();

    /// The UI manager; empty before the element is ready.
    platform::Handle<BaseUIManager> uiManager;
};

}  // namespace GameEngine::UI::Elements
