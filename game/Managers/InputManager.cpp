/*
 * Polls two input axes on each physics step, folds their signs into one flag set and raises an
 * event only when that set changes.
 */
#include "Managers/InputManager.h"

#include "GameEngine/Infrastracture/Singletons/SingletonManager.h"
#include "platform/input.h"
#include "platform/scene.h"

namespace Managers {

void InputManager::FixedUpdate() {
    platform::Scene* scene = GameEngine::Infrastracture::Singletons::SingletonManager::GetScene();
    const platform::Input* shared = scene ? scene->GetInput() : nullptr;
    if (!shared)
        return;
    const platform::Input& input = *shared;
    const float jump = input.GetAxis(JumpAxis);
    const float horizontal = input.GetAxis(HorizontalAxis);

    // Starting from None keeps its bit in the set, so jump with a negative horizontal axis gives 1
    // | 2 | 4 = 7.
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
