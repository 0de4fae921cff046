// What the race report says about cars held up on the road.
#pragma once

namespace platform {
class Scene;
}

namespace holdrace {

/// The longest stretch of the current race, in seconds, during which a car of `scene` that is racing
/// (active) should have driven but went below walking pace outside every stop area; 0 when none did.
/// Valid from a race start until the next one (the cars keep their figures after the finish).
float LongestStuckSeconds(platform::Scene& scene);

}  // namespace holdrace
