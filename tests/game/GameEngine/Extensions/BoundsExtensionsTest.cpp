/*
 * Draws 200 random positions from a box with a fixed seed and checks that each one lies inside it.
 */
#include <gtest/gtest.h>

#include "GameEngine/Extensions/BoundsExtensions.h"
#include "platform/engine.h"

namespace {

using GameEngine::Extensions::BoundsExtensions;

TEST(BoundsExtensions, RandomInnerPositionStaysInsideTheBox) {
    platform::Random random(3);
    // Flat on purpose in y: both limits are 0, so every position must have a y of exactly 0.
    const platform::Bounds box{{-1, 0, 5}, {1, 0, 6}};
    for (int i = 0; i < 200; ++i)
        EXPECT_TRUE(box.Contains(BoundsExtensions::RandomInnerPosition(box, random)));
}

}  // namespace
