#pragma once

#include "GameEngine/Infrastracture/Interfaces/IInited.h"
#include "GameEngine/UI/Elements/UIElement.h"
#include "UI/Elements/TemplateFields.h"
#include "platform/handle.h"

namespace platform::ui {
class Text;
}
namespace Managers {
class LevelManager;
}

namespace UI::Elements {

/// The reward of the live level, "+50", written once at readiness; it follows nothing afterwards.
class EarnedMoneyUIElement final : public GameEngine::UI::Elements::UIElement,
                                   public GameEngine::Infrastracture::Interfaces::IInited {
public:
    static constexpr const char* EarnedFormat = "+{0}";

    platform::Handle<platform::ui::Text> text;

    /// text = "+{0}" with the live level's moneyReward; without a live level the text stays (logged).
    void UpdateText() override;

protected:
    /// The element readiness first, then takes the level manager and writes the text.
    void OnSystemReady() override;

private:
    platform::Handle<Managers::LevelManager> _levelManager;
    TemplateFields _fields{"EarnedMoneyUIElement"};
};

}  // namespace UI::Elements
