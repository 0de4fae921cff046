/*
 * Draws uniform numbers from one engine held by the object, so each draw advances the same
 * sequence.
 */
#include <random>

#include "platform/engine.h"

namespace platform {

float Random::Range(float min, float max) {
    // Written as a negation so that NaN bounds also return min.
    if (!(max > min))
        return min;
    std::uniform_real_distribution<float> d(min, max);
    return d(engine_);
}

int Random::Range(int min, int max) {
    if (max <= min)
        return min;
    // max is excluded: Range(0, 3) gives 0, 1 or 2.
    std::uniform_int_distribution<int> d(min, max - 1);
    return d(engine_);
}

float Random::Value() {
    // The distribution's upper bound is exclusive, so the next float above 1 makes 1 itself
    // reachable.
    std::uniform_real_distribution<float> d(0.0f, std::nextafter(1.0f, 2.0f));
    return d(engine_);
}

}  // namespace platform
