/*
 * Drives an element from its first frame to readiness: name check, Shown, then the base first
 * frame.
 */
#include "GameEngine/UI/Elements/UIElement.h"

#include <stdexcept>
#include <typeinfo>

#include "GameEngine/Infrastracture/Singletons/SingletonManager.h"
#include "GameEngine/UI/BaseUIManager.h"
#include "GameEngine/Utilities/TypeName.h"

namespace GameEngine::UI::Elements {

void UIElement::Show() {
    Shown.Invoke();
}

void UIElement::Hide() {
    Hidden.Invoke();
}

void UIElement::OnFirstFrame() {
    ElementFirstFrame();
}

void UIElement::ElementFirstFrame() {
    // typeid on the object gives the most derived class, so a GameWindow is compared with
    // "GameWindow", not "UIElement". Throwing here skips both Show and the base step.
    if (Object().Name() != Utilities::ShortTypeName(typeid(*this)))
        throw std::logic_error("Название класса не совпадает с именем объекта");
    Show();
    BehaviourExtended::OnFirstFrame();
}

void UIElement::OnSystemReady() {
    uiManager = Infrastracture::Singletons::SingletonManager::Get<BaseUIManager>();
    BehaviourExtended::OnSystemReady();
}

}  // namespace GameEngine::UI::Elements
