#pragma once

#include "platform/engine.h"
#include "platform/math.h"
#include "platform/physics.h"

namespace GameEngine::Extensions {

class BoundsExtensions final {
public:
    BoundsExtensions() = delete;

    /// A point inside `bounds`: x, then y, then z, each drawn uniformly between the box's minimum and
    /// maximum, both ends included, from `random`.
    static platform::Vector3 RandomInnerPosition(const platform::Bounds& bounds, platform::Random& random);
    /// As above with the shared random generator of the registry's scene (SingletonManager::GetScene;
    /// std::logic_error without one).
    static platform::Vector3 RandomInnerPosition(const platform::Bounds& bounds);
};

}  // namespace GameEngine::Extensions
