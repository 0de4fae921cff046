// Particle counts over time, headless (no renderer is needed to simulate).
#include <gtest/gtest.h>

#include "platform/particles.h"
#include "platform/render.h"
#include "platform/scene.h"

namespace platform {
namespace {

// Simulates a particle system through the per-frame pass in fixed 0.02 s steps and compares
// particle counts, velocities, colours and sizes with values worked out by hand. Each test gets a
// fresh scene with one system, sets its fields, advances time through Run and then reads the
// system back. The long default lifetime keeps deaths out of the counts, so a test that needs them
// must shorten it before running.
class Particles : public ::testing::Test {
protected:
    Particles() : system_(scene_.CreateObject("Exhaust").AddComponent<ParticleSystem>()) {
        system_.startLifetime = 100;  // nothing dies unless a test says so
    }
    /// Runs `seconds` of 0.02 s frames through the per-frame pass.
    void Run(float seconds) {
        // The quotient is rounded, not truncated, so a float result just under a whole number does
        // not lose a frame: 0.48 / 0.02 gives 24 steps, and Run(0.02f) gives one.
        for (int i = 0, n = static_cast<int>(std::lround(seconds / 0.02f)); i < n; ++i)
            UpdatePresentation(scene_, 0.02f);
    }
    // Must stay declared before system_, because members are initialised in this order and the
    // reference is bound to a component of this scene.
    Scene scene_;
    ParticleSystem& system_;
};

TEST_F(Particles, EmitRateTimesTimeUpToTheMaximum) {
    struct Case {
        float rate;
        int max;
        float seconds;
        int expected;
    } cases[] = {
        {10, 1000, 1.0f, 10}, {2, 1000, 1.0f, 2},     {2, 1000, 0.48f, 0},  // under one particle due
        {2, 1000, 0.5f, 1},   {100, 30, 1.0f, 30},    {0, 1000, 1.0f, 0},
        {50, 100, 1.0f, 50},  {7.5f, 1000, 2.0f, 15},
    };
    for (const Case& c : cases) {
        // The rows share one system, so each starts from an emptied and restarted one. Otherwise
        // the 10 particles of the first row would still be alive and turn the second row's 2 into
        // 12.
        system_.Clear();
        system_.Stop();
        system_.Play();
        system_.emissionRate = c.rate;
        system_.maxParticles = c.max;
        Run(c.seconds);
        EXPECT_EQ(system_.ParticleCount(), c.expected)
            << c.rate << "/s, max " << c.max << ", " << c.seconds << " s";
    }
}

// Time spent at rate 0 must not be made up later: after one idle second, one second at 2/s gives
// 2, and another at 20/s adds 20 to make 22.
TEST_F(Particles, RateAndMaximumChangedWhileRunning) {
    system_.emissionRate = 0;
    Run(1);
    EXPECT_EQ(system_.ParticleCount(), 0);
    system_.emissionRate = 2;  // switched on by the game
    Run(1);
    EXPECT_EQ(system_.ParticleCount(), 2);
    system_.emissionRate = 20;
    Run(1);
    EXPECT_EQ(system_.ParticleCount(), 22);
    system_.maxParticles = 5;  // lowered: the oldest go at once
    Run(0.02f);
    EXPECT_EQ(system_.ParticleCount(), 5);
    system_.maxParticles = 0;
    Run(0.02f);
    EXPECT_EQ(system_.ParticleCount(), 0);
}

TEST_F(Particles, DieAtTheEndOfTheirLifetime) {
    system_.startLifetime = 0.5f;
    system_.emissionRate = 10;
    system_.maxParticles = 1000;
    Run(2);
    EXPECT_EQ(system_.ParticleCount(), 5);  // steady state: rate × lifetime
    system_.Stop();
    // Longer than the 0.5 s lifetime, so even a particle emitted just before Stop has expired.
    Run(0.6f);
    EXPECT_EQ(system_.ParticleCount(), 0);
    EXPECT_FALSE(system_.IsPlaying());
}

TEST_F(Particles, FlyAlongTheEmitterAndTheSameSeedRepeats) {
    system_.GetTransform().SetPosition({0, 1, 0});
    system_.GetTransform().SetEulerAngles({0, 90, 0});  // emits toward +X
    system_.emissionRate = 20;
    system_.coneAngle = 10;
    Run(1);
    ASSERT_GT(system_.ParticleCount(), 0);
    for (const Particle& p : system_.Particles()) {
        // A 10-degree deviation still leaves cos 10° = 0.98 of the speed along +X, so 0.9 holds
        // for any direction in the cone.
        EXPECT_GT(p.velocity.x, 0.9f * system_.startSpeed);
        EXPECT_GT(p.position.x, 0.0f);
    }

    Scene other;
    auto& twin = other.CreateObject("Exhaust").AddComponent<ParticleSystem>();
    twin.startLifetime = 100;
    twin.GetTransform().SetPosition({0, 1, 0});
    twin.GetTransform().SetEulerAngles({0, 90, 0});
    twin.emissionRate = 20;
    twin.coneAngle = 10;
    // The same 50 steps that Run(1) takes; the positions are compared exactly, so setup and
    // stepping have to match.
    for (int i = 0; i < 50; ++i) UpdatePresentation(other, 0.02f);
    ASSERT_EQ(twin.ParticleCount(), system_.ParticleCount());
    EXPECT_EQ(twin.Particles().back().position, system_.Particles().back().position);
}

TEST_F(Particles, InactiveSystemsStandStill) {
    system_.emissionRate = 10;
    system_.Object().SetActive(false);
    Run(1);
    EXPECT_EQ(system_.ParticleCount(), 0);
    system_.Object().SetActive(true);
    // Gives 10 and not 20, because the inactive second is not caught up on.
    Run(1);
    EXPECT_EQ(system_.ParticleCount(), 10);
}

TEST_F(Particles, FadeAndGrowOverTheirLife) {
    system_.startLifetime = 1;
    system_.startColor = Color(1, 0, 0, 1);
    system_.endColor = Color(1, 0, 0, 0);
    system_.endSizeScale = 2;
    system_.emissionRate = 0;
    // With the rate at 0 this is the sole particle, and 0.5 s later it is halfway through its 1 s
    // life: alpha 1 to 0 gives 0.5, scale 1 to 2 gives 1.5.
    system_.Emit(1);
    Run(0.5f);
    ASSERT_EQ(system_.ParticleCount(), 1);
    const Particle& p = system_.Particles().front();
    EXPECT_NEAR(system_.ColorOf(p).a, 0.5f, 1e-4f);
    EXPECT_NEAR(system_.SizeOf(p), system_.startSize * 1.5f, 1e-4f);
}

}  // namespace
}  // namespace platform
