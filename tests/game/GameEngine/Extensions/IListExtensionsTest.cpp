/*
 * Checks random picks from a list: each element can come up, and an empty list throws.
 */
#include <gtest/gtest.h>

#include <set>
#include <stdexcept>
#include <vector>

#include "GameEngine/Extensions/IListExtensions.h"
#include "platform/engine.h"

namespace {

using GameEngine::Extensions::IListExtensions;

TEST(IListExtensions, RandomDrawsEveryElementAndFailsOnAnEmptyList) {
    platform::Random random(3);
    const std::vector<int> list{10, 20, 30};
    std::set<int> seen;
    // With 200 draws over three elements, an even pick has practically no chance of missing one.
    for (int i = 0; i < 200; ++i) seen.insert(IListExtensions::Random(list, random));
    EXPECT_EQ(seen, (std::set<int>{10, 20, 30}));
    EXPECT_THROW(IListExtensions::Random(std::vector<int>{}, random), std::out_of_range);
}

}  // namespace
