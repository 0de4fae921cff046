#include "GameEngine/Extensions/BoundsExtensions.h"

#include <stdexcept>

namespace GameEngine::Extensions {
namespace {

// Uniform in [min, max], both ends included: Value() covers [0, 1].
float Inclusive(platform::Random& random, float min, float max) {
    return min + (max - min) * random.Value();
}

}  // namespace

platform::Vector3 BoundsExtensions::RandomInnerPosition(const platform::Bounds& bounds,
                                                        platform::Random& random) {
    float x = Inclusive(random, bounds.min.x, bounds.max.x);
    float y = Inclusive(random, bounds.min.y, bounds.max.y);
    float z = Inclusive(random, bounds.min.z, bounds.max.z);
    return {x, y, z};
}

platform::Vector3 BoundsExtensions::RandomInnerPosition(const platform::Bounds& bounds) {
    platform::Engine* engine = platform::Engine::Current();
    if (!engine)
        throw std::logic_error("[BoundsExtensions::RandomInnerPosition] no engine is running");
    return RandomInnerPosition(bounds, engine->GetRandom());
}

}  // namespace GameEngine::Extensions
