/*
 * Scales the button's container in answer to pointer events, with every event going through ToSize
 * and its single tween.
 */
#include "GameEngine/UI/Elements/ButtonAnimation.h"

#include "GameEngine/UI/Elements/BaseButton.h"

namespace GameEngine::UI::Elements {

void ButtonAnimation::OnCreated() {
    _baseButton = Object().GetComponent<BaseButton>();
    BehaviourExtended::OnCreated();
}

void ButtonAnimation::OnPointerDown(platform::ui::PointerInfo&) {
    ToSize(_downSize);
}

void ButtonAnimation::OnPointerUp(platform::ui::PointerInfo&) {
    ToSize(_upSize);
}

void ButtonAnimation::OnPointerExit(platform::ui::PointerInfo&) {
    ToSize(_upSize);
}

void ButtonAnimation::ToSize(platform::Vector3 size) {
    // Killed without completing, so the scale stays where it is and the next tween starts there: a
    // release at 0.9 grows from 0.9 to 1, still over the full 0.3 s.
    _tween.Kill(false);
    platform::TweenManager* tweens = GetScene().Tweens();
    if (!tweens || !_baseButton || !_baseButton->mainContainer)
        return;
    // Bound to the container's object: a button destroyed mid-animation stops it quietly.
    _tween = tweens->LocalScaleTo(*_baseButton->mainContainer, size, AnimationDuration);
}

}  // namespace GameEngine::UI::Elements
