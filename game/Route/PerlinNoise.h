// Smooth two-dimensional gradient noise for the AI driver's slow wander signals.
#pragma once

namespace Route {

/// Classic gradient (Perlin) noise on the plane, with a fixed permutation so every run and every
/// platform draws the same values. Pure and thread-safe.
class PerlinNoise {
public:
    /// Noise at (x, y), mapped into 0 … 1 (0.5 at every integer lattice point). Continuous with a
    /// continuous first derivative; neighbouring values differ little below a step of about 0.1.
    static float Noise(float x, float y);

    /// The raw signed noise, in about −0.45 … 0.45 (0 at every integer lattice point).
    static float Signed(float x, float y);
};

}  // namespace Route
