#include "GameEngine/UI/Effects/UIEffectVisibility.h"

#include "platform/ui.h"

namespace GameEngine::UI::Effects {

void UIEffectVisibility::OnCreated() {
    _canvasGroup = Object().GetComponent<platform::ui::CanvasGroup>();
    BaseUIEffect::OnCreated();
}

void UIEffectVisibility::OnShow() {
    if (!_canvasGroup)
        return;
    _canvasGroup->alpha = 1;
    _canvasGroup->blocksHitTests = true;
    _canvasGroup->interactable = true;
}

void UIEffectVisibility::OnHide() {
    if (!_canvasGroup)
        return;
    _canvasGroup->alpha = 0;
    _canvasGroup->blocksHitTests = false;
    _canvasGroup->interactable = false;
}

}  // namespace GameEngine::UI::Effects
