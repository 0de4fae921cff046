/*
 * Asks each car in the scene for its longest stuck time and keeps the largest, starting from 0.
 */
#include "stuck_watch.h"

#include <algorithm>

#include "BaseAgentControl.h"
#include "platform/scene.h"

namespace holdrace {

float LongestStuckSeconds(platform::Scene& scene) {
    float longest = 0;
    scene.ForEachObjectOfType<BaseAgentControl>(
        [&](const BaseAgentControl& car) { longest = std::max(longest, car.LongestStuckSeconds()); });
    return longest;
}

}  // namespace holdrace
