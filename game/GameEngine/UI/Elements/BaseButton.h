#pragma once

#include "GameEngine/Infrastracture/BehaviourExtended.h"

namespace platform {
class Transform;
namespace ui {
class Image;
}
}  // namespace platform

namespace GameEngine::UI::Elements {

/// A button's look: the container its press animation scales and the three images its enabled and
/// dimmed looks colour. The fields are set in the button's template.
class BaseButton : public Infrastracture::BehaviourExtended {
public:
    /// Enabled: foreground and background alpha 1, background2 white. Disabled: alpha 0.25, background2
    /// grey (0.5). Red, green and blue of foreground and background stay. The button stays pressable in
    /// both looks: whoever handles the press checks its own condition.
    void SetEnabled(bool enabled);

    platform::Transform* mainContainer = nullptr;
    platform::ui::Image* foreground = nullptr;
    platform::ui::Image* background = nullptr;
    platform::ui::Image* background2 = nullptr;
};

}  // namespace GameEngine::UI::Elements
