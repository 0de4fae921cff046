#pragma once

#include <cstdint>

#include "GameEngine/Infrastracture/BehaviourExtended.h"
#include "platform/math.h"
#include "platform/tween.h"

namespace platform::ui {
class Image;
}

namespace UI::Elements {

/// One part of the level progress strip: a rival of the level, shown empty, filled (beaten) or filling
/// up (just beaten). Copies are made by LevelProgressUIElement from its part template and set up with
/// Init right away. Main thread only.
class LevelPartUIElement : public GameEngine::Infrastracture::BehaviourExtended {
public:
    enum class State : int32_t { Empty = 0, Filled = 1, Filling = 2 };

    /// Seconds the Filling state takes to fill the part.
    static constexpr float FillDuration = 1.0f;

    platform::Color emptyColor{0.227f, 0.290f, 0.420f, 1};  // #3A4A6B
    platform::Color fillColor{0.180f, 0.835f, 0.451f, 1};   // #2ED573
    /// The filled image whose colour (and, while filling, fill amount) shows the state.
    platform::ui::Image* fill = nullptr;

    /// Empty: fill colour = emptyColor. Filled: fill colour = fillColor. Both leave the fill amount as
    /// the template has it. Filling: fillColor, fill amount 0, then a tween of the fill amount to 1 over
    /// FillDuration seconds of game time (default easing), advanced by the scene's tweens each frame.
    /// A later Init stops a fill still running. Any other value throws std::out_of_range naming
    /// "state"; a part without a fill image logs an error and shows nothing.
    void Init(State state);

private:
    platform::Tween _fillTween;
};

}  // namespace UI::Elements
