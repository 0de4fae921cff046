#pragma once

#include "platform/math.h"

namespace GameEngine::Extensions {

class GraphicExtentions final {
public:
    GraphicExtentions() = delete;

    /// Replaces the alpha of a user-interface graphic's colour (red, green and blue kept) and returns
    /// the graphic. Works with any graphic that has a `color` member or GetColor()/SetColor().
    template <class T>
    static T& ChangeAlpha(T& graphic, float newAlpha) {
        if constexpr (requires { graphic.color.a; }) {
            graphic.color.a = newAlpha;
        } else {
            platform::Color c = graphic.GetColor();
            c.a = newAlpha;
            graphic.SetColor(c);
        }
        return graphic;
    }
};

}  // namespace GameEngine::Extensions
