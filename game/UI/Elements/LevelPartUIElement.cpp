/*
 * Shows a part as empty, filled or filling by setting an image's colour and, for filling, by
 * running a tween on its fill amount. The tween is kept in a member so that the next Init can stop
 * it.
 */
#include "UI/Elements/LevelPartUIElement.h"

#include <stdexcept>
#include <string>

#include "platform/log.h"
#include "platform/ui.h"

namespace UI::Elements {

void LevelPartUIElement::Init(State state) {
    // The check runs before anything is changed, so a bad value leaves a running fill and the
    // image as they were.
    if (state != State::Empty && state != State::Filled && state != State::Filling)
        throw std::out_of_range("[LevelPartUIElement::Init] state " +
                                std::to_string(static_cast<int32_t>(state)) + " is out of range");
    // An earlier fill has to stop first, or it would go on raising the fill amount under the new
    // state.
    _fillTween.Kill();
    if (!fill) {
        platform::log::Error("[LevelPartUIElement::Init] {0} has no fill image", Object().Name());
        return;
    }
    switch (state) {
        case State::Empty:
            fill->color = emptyColor;
            break;
        case State::Filled:
            fill->color = fillColor;
            break;
        case State::Filling:
            fill->color = fillColor;
            fill->fillAmount = 0;
            if (platform::TweenManager* tweens = GetScene().Tweens())
                _fillTween = platform::ui::TweenFill(*tweens, *fill, 1, FillDuration);
            break;
    }
}

}  // namespace UI::Elements
