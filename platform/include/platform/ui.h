// The screen-space UI canvas, all of it: layout and events (ui/canvas.h), graphics, sprites and fonts
// (ui/graphics.h), pointer handlers and controls (ui/controls.h), the pager (ui/pager.h), and tweens of UI
// values.
#pragma once

#include "platform/tween.h"
#include "platform/ui/canvas.h"
#include "platform/ui/controls.h"
#include "platform/ui/graphics.h"
#include "platform/ui/pager.h"

namespace platform::ui {

/// A tween of an image's fill amount from its current value to `end`, bound to the image: it stops
/// quietly when the image (or its object) is destroyed.
inline Tween TweenFill(TweenManager& tweens, Image& image, float end, float duration) {
    return tweens
        .To([&image] { return image.fillAmount; }, [&image](float v) { image.fillAmount = v; }, end, duration)
        .BindTo(image)
        .SetTarget(&image.Object());
}

/// A tween of a canvas group's alpha, bound to the group.
inline Tween TweenAlpha(TweenManager& tweens, UIGroup& group, float end, float duration) {
    return tweens.To([&group] { return group.alpha; }, [&group](float v) { group.alpha = v; }, end, duration)
        .BindTo(group)
        .SetTarget(&group.Object());
}

/// A tween of a graphic's colour, bound to the graphic.
inline Tween TweenColor(TweenManager& tweens, Graphic& graphic, Color end, float duration) {
    return tweens
        .To([&graphic] { return graphic.color; }, [&graphic](Color c) { graphic.color = c; }, end, duration)
        .BindTo(graphic)
        .SetTarget(&graphic.Object());
}

}  // namespace platform::ui
