/*
 * Checks Clamp against a table that includes ranges whose minimum exceeds the maximum.
 */
#include <gtest/gtest.h>

#include "GameEngine/Extensions/ComparableExtensions.h"

namespace {

using GameEngine::Extensions::ComparableExtensions;

TEST(ComparableExtensions, ClampTestsTheMinimumFirst) {
    struct Case {
        int val, min, max, expected;
    };
    // With min 10 and max 0, the value 5 fails both tests; the minimum is tested first, so the
    // result is 10.
    const Case cases[] = {
        {5, 10, 0, 10}, {15, 10, 0, 0}, {15, 0, 10, 10}, {10, 0, 10, 10}, {-1, 0, 10, 0}, {3, 0, 10, 3},
    };
    for (const Case& c : cases)
        EXPECT_EQ(ComparableExtensions::Clamp(c.val, c.min, c.max), c.expected)
            << c.val << " in " << c.min << " … " << c.max;
}

}  // namespace
