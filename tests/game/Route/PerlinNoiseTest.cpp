/*
 * Samples the noise at many points and checks its bounds, its spread and how little it changes
 * over a small step in x.
 */
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>

#include "Route/PerlinNoise.h"

TEST(PerlinNoise, SmoothAndSpreadOverZeroToOne) {
    float low = 1, high = 0, largestStep = 0;
    for (int k = 0; k < 20000; ++k) {
        // y cycles through 97 rows, from 37.5 to 104.7, while x keeps growing.
        float x = static_cast<float>(k) * 0.013f, y = 37.5f + static_cast<float>(k % 97) * 0.7f;
        float v = Route::PerlinNoise::Noise(x, y);
        low = std::min(low, v);
        high = std::max(high, v);
        largestStep = std::max(largestStep, std::fabs(Route::PerlinNoise::Noise(x + 0.01f, y) - v));
    }
    EXPECT_GE(low, 0.0f);
    EXPECT_LE(high, 1.0f);
    EXPECT_LT(low, 0.2f);
    EXPECT_GT(high, 0.8f);
    EXPECT_LT(largestStep, 0.03f);
    EXPECT_FLOAT_EQ(Route::PerlinNoise::Noise(3, 8), 0.5f);  // lattice points sit at the middle
}
