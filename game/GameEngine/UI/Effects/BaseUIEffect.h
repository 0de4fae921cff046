#pragma once

#include "GameEngine/Infrastracture/BehaviourExtended.h"

namespace GameEngine::UI::Elements {
class UIElement;
}

namespace GameEngine::UI::Effects {

/// What showing and hiding an element looks like: an effect on the element's object listens to its
/// Shown and Hidden events from its creation hook (before the element's first frame, so the first Shown
/// reaches it) until it is destroyed. An effect on an object without a UIElement has nothing to listen
/// to and does nothing.
class BaseUIEffect : public Infrastracture::BehaviourExtended {
public:
    void SubscribeToUIElementEvents();
    void UnsubscribeFromUIElementEvents();

    virtual void OnShow() = 0;
    virtual void OnHide() = 0;

protected:
    /// _uiElement = the UIElement on this object, then SubscribeToUIElementEvents().
    void OnCreated() override;
    /// UnsubscribeFromUIElementEvents(), then the game-state listeners go.
    void OnDestroyed() override;

    Elements::UIElement* _uiElement = nullptr;
};

}  // namespace GameEngine::UI::Effects
