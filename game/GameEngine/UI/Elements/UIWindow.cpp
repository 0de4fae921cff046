/*
 * Adds one precondition to the element's first frame: some effect must be present to react to
 * Shown and Hidden.
 */
#include "GameEngine/UI/Elements/UIWindow.h"

#include <stdexcept>
#include <typeinfo>

#include "GameEngine/UI/Effects/BaseUIEffect.h"
#include "GameEngine/Utilities/TypeName.h"

namespace GameEngine::UI::Elements {

void UIWindow::OnFirstFrame() {
    // Asking for the base class accepts whichever effect the template carries.
    if (!Object().GetComponent<Effects::BaseUIEffect>())
        throw std::logic_error("Нет эффекта скрытия у окна " + Utilities::ShortTypeName(typeid(*this)));
    ElementFirstFrame();
}

}  // namespace GameEngine::UI::Elements
