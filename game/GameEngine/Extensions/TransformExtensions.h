#pragma once

#include "platform/scene.h"

namespace GameEngine::Extensions {

class TransformExtensions final {
public:
    TransformExtensions() = delete;

    /// Replaces the x coordinate of the world position, keeping y and z.
    static void SetX(platform::Transform& transform, float newX);
    /// Replaces the y coordinate of the world position, keeping x and z.
    static void SetY(platform::Transform& transform, float newY);
};

}  // namespace GameEngine::Extensions
