// Where a new user-interface element goes among its parent's children.
#pragma once

#include <cstdint>

namespace GameEngine::UI {

enum class UIIndex : int32_t {
    Forward = 0,  ///< first child of its parent (first among the scene's top-level objects without one)
    End = 1,      ///< last child of its parent
};

}  // namespace GameEngine::UI
