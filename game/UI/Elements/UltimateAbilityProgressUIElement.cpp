/*
 * Drives one image from two observed values of the ability manager: the charge sets the fill and
 * the phase sets the tint. Both listeners are attached at readiness and removed at destruction,
 * while the manager handle can still reach them. Entering Start empties the fill and leaves the
 * tint alone.
 */
#include "UI/Elements/UltimateAbilityProgressUIElement.h"

#include "GameEngine/Infrastracture/Singletons/SingletonManager.h"
#include "Managers/UltimateAbilityManager.h"
#include "platform/ui.h"

namespace UI::Elements {

using GameEngine::Infrastracture::Singletons::SingletonManager;
using Managers::UltimateAbilityState;

void UltimateAbilityProgressUIElement::OnSystemReady() {
    _ultaManager = SingletonManager::Get<Managers::UltimateAbilityManager>();
    if (auto* ulta = _ultaManager.Get()) {
        ulta->pd.currentUltimateValue.AddListener(this,
                                                  &UltimateAbilityProgressUIElement::OnUltimateValueChanged);
        ulta->pd.currentState.AddListener(this,
                                          &UltimateAbilityProgressUIElement::OnUltimateAbilityStateChanged);
    }
    // The inherited readiness runs the state hook, so it comes after the listeners are attached;
    // in Start it empties the image at once.
    UIElement::OnSystemReady();
}

void UltimateAbilityProgressUIElement::OnDestroyed() {
    if (auto* ulta = _ultaManager.Get()) {
        ulta->pd.currentUltimateValue.RemoveListener(
            this, &UltimateAbilityProgressUIElement::OnUltimateValueChanged);
        ulta->pd.currentState.RemoveListener(
            this, &UltimateAbilityProgressUIElement::OnUltimateAbilityStateChanged);
    }
    _ultaManager.Reset();
    UIElement::OnDestroyed();
}

void UltimateAbilityProgressUIElement::OnGameStarted() {
    if (auto* image = _fields.Get(progress, "progress"))
        image->SetFillAmount(0);
}

void UltimateAbilityProgressUIElement::OnUltimateValueChanged() {
    const auto* ulta = _ultaManager.Get();
    auto* image = _fields.Get(progress, "progress");
    // The share is asked of the manager because the listener receives no value; without the
    // manager the fill stays as it was.
    if (ulta && image)
        image->SetFillAmount(ulta->Progress());
}

void UltimateAbilityProgressUIElement::OnUltimateAbilityStateChanged(UltimateAbilityState newState) {
    // Two colours cover all phases: leaving Activated for any other phase brings fillingColor
    // back.
    if (auto* image = _fields.Get(progress, "progress"))
        image->SetColor(newState == UltimateAbilityState::Activated ? activatedColor : fillingColor);
}

}  // namespace UI::Elements
