/*
 * Connects a derived effect's OnShow and OnHide to the UIElement on the same object, from creation
 * until destruction. An override of OnCreated must call the base version, or the effect never
 * hears either event.
 */
#include "GameEngine/UI/Effects/BaseUIEffect.h"

#include "GameEngine/UI/Elements/UIElement.h"

namespace GameEngine::UI::Effects {

void BaseUIEffect::OnCreated() {
    _uiElement = Object().GetComponent<Elements::UIElement>();
    SubscribeToUIElementEvents();
}

void BaseUIEffect::OnDestroyed() {
    UnsubscribeFromUIElementEvents();
    RemoveAllListeners();
}

void BaseUIEffect::SubscribeToUIElementEvents() {
    if (!_uiElement)
        return;
    _uiElement->Shown.Add({this, &BaseUIEffect::OnShow});
    _uiElement->Hidden.Add({this, &BaseUIEffect::OnHide});
}

void BaseUIEffect::UnsubscribeFromUIElementEvents() {
    if (!_uiElement)
        return;
    // The same object and method pair as in Add identifies the listener to remove.
    _uiElement->Shown.Remove({this, &BaseUIEffect::OnShow});
    _uiElement->Hidden.Remove({this, &BaseUIEffect::OnHide});
}

}  // namespace GameEngine::UI::Effects
