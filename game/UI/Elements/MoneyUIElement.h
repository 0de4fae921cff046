#pragma once

#include "GameEngine/Infrastracture/Interfaces/IInited.h"
#include "GameEngine/UI/Elements/UIElement.h"
#include "UI/Elements/TemplateFields.h"
#include "platform/handle.h"

namespace platform::ui {
class Text;
}
namespace Managers {
class MoneyManager;
}

namespace UI::Elements {

/// The money balance, rewritten at once on every change (a level's reward, a purchase in the garage)
/// from readiness until the element is destroyed.
class MoneyUIElement final : public GameEngine::UI::Elements::UIElement,
                             public GameEngine::Infrastracture::Interfaces::IInited {
public:
    platform::Handle<platform::ui::Text> text;

    /// text = the balance. Listener of MoneyManager::playerData.money; runs inside the change.
    void UpdateText() override;

protected:
    /// The element readiness first, then listens to the balance and writes it once.
    void OnSystemReady() override;
    /// Stops listening, then the inherited step.
    void OnDestroyed() override;

private:
    platform::Handle<Managers::MoneyManager> _moneyManager;
    TemplateFields _fields{"MoneyUIElement"};
};

}  // namespace UI::Elements
