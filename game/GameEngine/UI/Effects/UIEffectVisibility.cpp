/*
 * Switches the canvas group between fully shown and fully hidden in one step, with no routine.
 * Alpha and the two input flags change together, because alpha 0 alone would leave an unseen
 * element still catching touches.
 */
#include "GameEngine/UI/Effects/UIEffectVisibility.h"

#include "platform/ui.h"

namespace GameEngine::UI::Effects {

void UIEffectVisibility::OnCreated() {
    _uiGroup = Object().GetComponent<platform::ui::UIGroup>();
    BaseUIEffect::OnCreated();
}

void UIEffectVisibility::OnShow() {
    if (!_uiGroup)
        return;
    _uiGroup->alpha = 1;
    _uiGroup->blocksHitTests = true;
    _uiGroup->interactable = true;
}

void UIEffectVisibility::OnHide() {
    if (!_uiGroup)
        return;
    _uiGroup->alpha = 0;
    _uiGroup->blocksHitTests = false;
    _uiGroup->interactable = false;
}

}  // namespace GameEngine::UI::Effects
