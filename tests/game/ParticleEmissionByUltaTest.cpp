// The ability's particle burst: on only while the ability is active.
#include <gtest/gtest.h>

#include "ParticleEmissionByUlta.h"
#include "present_fixture.h"

namespace present_test {
namespace {

// Puts an effect and its particle system on one object, then runs the engine until idle so the
// effect is set up before a test changes the ability's phase.
class UltaEffect : public PresentTest {
protected:
    void SetUp() override {
        Boot();
        platform::SceneObject& burst = Scene().CreateObject("Burst");
        particles = &burst.AddComponent<platform::ParticleSystem>();
        // Seven is neither of the rates the effect sets, 0 and 2, so a write made too early shows
        // in the first check.
        particles->emissionRate = 7;
        effect = &burst.AddComponent<ParticleEmissionByUlta>();
        effect->particles = particles;
        RunUntilIdle();
    }
    platform::ParticleSystem* particles = nullptr;
    ParticleEmissionByUlta* effect = nullptr;
};

TEST_F(UltaEffect, EmitsTwoParticlesASecondOnlyWhileTheAbilityIsActive) {
    EXPECT_EQ(particles->emissionRate, 7) << "the content's rate until the first phase change";
    struct Step {
        UltimateAbilityState phase;
        float rate;
    };
    // Activated comes twice, so the effect must also switch back on after Filling has switched it
    // off.
    const Step steps[] = {
        {UltimateAbilityState::WaitingActivation, 0},
        {UltimateAbilityState::Activated, 2},
        {UltimateAbilityState::Filling, 0},
        {UltimateAbilityState::Activated, 2},
    };
    for (const Step& step : steps) {
        Ulta().pd.currentState.Set(step.phase);
        EXPECT_EQ(particles->emissionRate, step.rate) << Managers::ToString(step.phase);
    }
}

TEST_F(UltaEffect, ADestroyedEffectStopsListeningToTheAbility) {
    // Other listeners may be registered too, so the test compares counts before and after, not
    // with a fixed number.
    const size_t listening = Ulta().pd.currentState.ListenerCount();
    Scene().Destroy(effect->Object());  // a car model replaced in the garage
    Frames(1);
    EXPECT_EQ(Ulta().pd.currentState.ListenerCount(), listening - 1);
    Ulta().pd.currentState.Set(UltimateAbilityState::Activated);  // nothing left to call
    Frames(1);
}

}  // namespace
}  // namespace present_test
