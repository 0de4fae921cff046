#pragma once

#include "GameEngine/UI/Elements/UIElement.h"
#include "UI/Elements/TemplateFields.h"
#include "platform/handle.h"

namespace platform::ui {
class Text;
}
namespace Managers {
class ProgressManager;
}

namespace UI::Elements {

/// The race's caption "Level 3": written on entering Start (and at readiness in Start) from the progress
/// level of that moment; a level change during the race does not rewrite it.
class CurrentLevelUIElement final : public GameEngine::UI::Elements::UIElement {
public:
    static constexpr const char* LevelFormat = "Level {0}";

    platform::Handle<platform::ui::Text> levelText;

protected:
    /// Takes the progress manager, then the element readiness.
    void OnSystemReady() override;
    /// levelText = "Level {0}" with the progress level, then the inherited hook.
    void OnGameStarted() override;

private:
    platform::Handle<Managers::ProgressManager> _progressManager;
    TemplateFields _fields{"CurrentLevelUIElement"};
};

}  // namespace UI::Elements
