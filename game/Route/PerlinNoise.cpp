#include "Route/PerlinNoise.h"

#include <algorithm>
#include <array>
#include <cmath>
#include <cstdint>

namespace Route {

namespace {

// A fixed shuffle of 0…255, built once from a small linear congruential generator so the table is
// reproducible without being written out by hand.
std::array<uint8_t, 512> MakePermutation() {
    std::array<uint8_t, 256> p{};
    for (int i = 0; i < 256; ++i) p[static_cast<size_t>(i)] = static_cast<uint8_t>(i);
    uint32_t state = 0x9E3779B9u;
    for (int i = 255; i > 0; --i) {
        state = state * 1664525u + 1013904223u;
        int j = static_cast<int>((state >> 8) % static_cast<uint32_t>(i + 1));
        std::swap(p[static_cast<size_t>(i)], p[static_cast<size_t>(j)]);
    }
    std::array<uint8_t, 512> doubled{};
    for (size_t i = 0; i < 512; ++i) doubled[i] = p[i & 255];
    return doubled;
}

const std::array<uint8_t, 512>& Permutation() {
    static const std::array<uint8_t, 512> table = MakePermutation();
    return table;
}

// Quintic fade 6t⁵ − 15t⁴ + 10t³: zero first and second derivative at 0 and 1.
float Fade(float t) {
    return t * t * t * (t * (t * 6.0f - 15.0f) + 10.0f);
}

float Lerp(float a, float b, float t) {
    return a + (b - a) * t;
}

// Dot product of the offset (x, y) with one of eight unit-ish gradient directions.
float Gradient(uint8_t hash, float x, float y) {
    switch (hash & 7) {
        case 0:
            return x + y;
        case 1:
            return -x + y;
        case 2:
            return x - y;
        case 3:
            return -x - y;
        case 4:
            return x;
        case 5:
            return -x;
        case 6:
            return y;
        default:
            return -y;
    }
}

}  // namespace

float PerlinNoise::Signed(float x, float y) {
    const auto& p = Permutation();
    float fx = std::floor(x), fy = std::floor(y);
    int xi = static_cast<int>(static_cast<int64_t>(fx) & 255);
    int yi = static_cast<int>(static_cast<int64_t>(fy) & 255);
    float dx = x - fx, dy = y - fy;
    float u = Fade(dx), v = Fade(dy);

    auto at = [&](int i, int j) { return p[static_cast<size_t>(p[static_cast<size_t>(xi + i)] + yi + j)]; };
    float n00 = Gradient(at(0, 0), dx, dy);
    float n10 = Gradient(at(1, 0), dx - 1.0f, dy);
    float n01 = Gradient(at(0, 1), dx, dy - 1.0f);
    float n11 = Gradient(at(1, 1), dx - 1.0f, dy - 1.0f);
    // Halved so that the raw values stay within about ±0.45 for this gradient set.
    return 0.5f * Lerp(Lerp(n00, n10, u), Lerp(n01, n11, u), v);
}

float PerlinNoise::Noise(float x, float y) {
    // Stretched so that typical extremes come near 0 and 1; the rare peaks beyond are clipped.
    return std::clamp(0.5f + Signed(x, y) * 1.15f, 0.0f, 1.0f);
}

}  // namespace Route
