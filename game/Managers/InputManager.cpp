#include "Managers/InputManager.h"

#include "platform/engine.h"

namespace Managers {

void InputManager::FixedUpdate() {
    platform::Engine* engine = platform::Engine::Current();
    if (!engine)
        return;
    const platform::Input& input = engine->GetInput();
    const float jump = input.GetAxis(JumpAxis);
    const float horizontal = input.GetAxis(HorizontalAxis);

    Button buttons = Button::None;
    if (jump > 0)
        buttons = buttons | Button::Jump;
    if (horizontal < 0)
        buttons = buttons | Button::Left;
    if (horizontal > 0)
        buttons = buttons | Button::Right;

    if (buttons == _prevButtons)
        return;
    OnButtonsClick.Invoke(buttons);
    _prevButtons = buttons;
}

}  // namespace Managers
