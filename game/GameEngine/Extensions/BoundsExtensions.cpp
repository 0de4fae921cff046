/*
 * Picks random points in an axis-aligned box, with a given generator or the scene's shared one.
 */
#include "GameEngine/Extensions/BoundsExtensions.h"

#include <stdexcept>

#include "GameEngine/Infrastracture/Singletons/SingletonManager.h"
#include "platform/scene.h"

namespace GameEngine::Extensions {
namespace {

// Uniform in [min, max], both ends included: Value() covers [0, 1].
float Inclusive(platform::Random& random, float min, float max) {
    // With min 2, max 6 and a drawn 0.25 the result is 2 + 4 * 0.25 = 3.
    return min + (max - min) * random.Value();
}

}  // namespace

platform::Vector3 BoundsExtensions::RandomInnerPosition(const platform::Bounds& bounds,
                                                        platform::Random& random) {
    // One statement per axis fixes the draw order, so the same generator state gives the same
    // point.
    float x = Inclusive(random, bounds.min.x, bounds.max.x);
    float y = Inclusive(random, bounds.min.y, bounds.max.y);
    float z = Inclusive(random, bounds.min.z, bounds.max.z);
    return {x, y, z};
}

platform::Vector3 BoundsExtensions::RandomInnerPosition(const platform::Bounds& bounds) {
    platform::Scene* scene = Infrastracture::Singletons::SingletonManager::GetScene();
    // Null both without a scene and when the scene has no generator, so one test covers both
    // cases.
    platform::Random* random = scene ? scene->GetRandom() : nullptr;
    if (!random)
        throw std::logic_error("[BoundsExtensions::RandomInnerPosition] no engine is running");
    return RandomInnerPosition(bounds, *random);
}

}  // namespace GameEngine::Extensions
