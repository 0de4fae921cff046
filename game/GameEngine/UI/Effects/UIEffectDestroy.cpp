/*
 * Turns the element's Hidden event into a destroy request for the whole object.
 */
#include "GameEngine/UI/Effects/UIEffectDestroy.h"

namespace GameEngine::UI::Effects {

void UIEffectDestroy::OnHide() {
    GetScene().Destroy(Object());
}

}  // namespace GameEngine::UI::Effects
