#pragma once

#include "GameEngine/UI/Elements/UIElement.h"
#include "Managers/UltimateAbilityState.h"
#include "UI/Elements/TemplateFields.h"
#include "platform/handle.h"
#include "platform/math.h"

namespace platform::ui {
class Image;
}
namespace Managers {
class UltimateAbilityManager;
}

namespace UI::Elements {

/// The ability meter: a filled image showing the charge (UltimateAbilityManager::Progress), tinted
/// activatedColor while the ability is Activated and fillingColor in every other phase. Until the first
/// phase change the image keeps its template colour. Emptied on entering Start.
class UltimateAbilityProgressUIElement final : public GameEngine::UI::Elements::UIElement {
public:
    platform::Color fillingColor = platform::Color::FromBytes(0xFF, 0x9F, 0x1A);
    platform::Color activatedColor = platform::Color::FromBytes(0xFF, 0xD4, 0x3B);
    /// A filled image; its fill amount runs from 0 to 1.
    platform::Handle<platform::ui::Image> progress;

    /// Fill = the ability's progress. Listener of the charge; runs inside the change.
    void OnUltimateValueChanged();
    /// Colour by phase. Listener of the phase; runs inside the change.
    void OnUltimateAbilityStateChanged(Managers::UltimateAbilityState newState);

protected:
    /// Takes the ability manager and listens to its charge and phase, then the element readiness.
    void OnSystemReady() override;
    /// Fill 0.
    void OnGameStarted() override;
    /// Stops listening to both, then the inherited step.
    void OnDestroyed() override;

private:
    platform::Handle<Managers::UltimateAbilityManager> _ultaManager;
    TemplateFields _fields{"UltimateAbilityProgressUIElement"};
};

}  // namespace UI::Elements
