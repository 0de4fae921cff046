// Particle effects scaled by speed and switched by the ability, and objects that face a target.
#include <gtest/gtest.h>

#include <cmath>

#include "CameraController.h"
#include "LookAtTarget.h"
#include "ParticleEmissionBySpeed.h"
#include "ParticleEmissionByUlta.h"
#include "PresentFixture.h"

namespace present_test {
namespace {

using platform::VehicleController;

/// A car on its own (no physics world: the body reports the velocity it was given) with an exhaust.
struct CarWithExhaust {
    platform::Scene scene;
    platform::SceneObject& car = scene.CreateObject("Car");
    platform::Rigidbody& body = car.AddComponent<platform::Rigidbody>();
    VehicleController& vehicle = car.AddComponent<VehicleController>();
    platform::SceneObject& exhaust = scene.CreateObject("Exhaust", &car.GetTransform());
    platform::ParticleSystem& particles = exhaust.AddComponent<platform::ParticleSystem>();
    ParticleEmissionBySpeed& effect = exhaust.AddComponent<ParticleEmissionBySpeed>();

    /// Top speed 10 m/s in mph, so whole fractions of it are exact.
    CarWithExhaust() { vehicle.topSpeed = 10 * VehicleController::MphPerMetrePerSecond; }
};

TEST(ParticleEmissionBySpeed, TheParticleCountFollowsTheShareOfTopSpeed) {
    struct Case {
        float metresPerSecond;  // of a top speed of 10
        float minimum, maximum;
        int expected;
    };
    const Case cases[] = {
        {10, 0, 50, 100},                      // full speed: twice the range
        {5, 0, 50, 50},                        // half
        {4.99f, 0, 50, 49},                    // 49.9 is cut, not rounded
        {0, 0, 50, 0},                         // standing
        {10, 10, 35, 50},                      // only the width of the range counts
        {10, 20, 20, 0},                       // an empty range gives none at any speed
        {3, 20, 20, 0},     {20, 0, 50, 200},  // faster than the top speed: more
        {10, 50, 0, 0},                        // a maximum below the minimum is refused
    };
    for (const Case& c : cases) {
        CarWithExhaust setup;
        setup.effect.particles = &setup.particles;
        setup.effect.controller = &setup.vehicle;
        setup.effect.emission = {c.minimum, c.maximum};
        setup.body.SetVelocity({0, 0, c.metresPerSecond});
        setup.effect.OnFrame();
        EXPECT_EQ(setup.particles.maxParticles, c.expected)
            << c.metresPerSecond << " m/s, emission " << c.minimum << " … " << c.maximum;
    }
}

TEST(ParticleEmissionBySpeed, AnEffectRidingOnACarWithoutAControllerUsesThatCarsOne) {
    CarWithExhaust setup;
    setup.effect.particles = &setup.particles;
    setup.effect.emission = {0, 50};
    setup.body.SetVelocity({0, 0, 5});
    setup.effect.OnFrame();
    EXPECT_EQ(setup.particles.maxParticles, 50);

    setup.vehicle.topSpeed = 0;  // bad content: reported, and no particles instead of a division by zero
    setup.effect.OnFrame();
    EXPECT_EQ(setup.particles.maxParticles, 0);
}

class UltaEffect : public PresentTest {
protected:
    void SetUp() override {
        Boot();
        platform::SceneObject& burst = Scene().CreateObject("Burst");
        particles = &burst.AddComponent<platform::ParticleSystem>();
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
    const size_t listening = Ulta().pd.currentState.ListenerCount();
    Scene().Destroy(effect->Object());  // a car model replaced in the garage
    Frames(1);
    EXPECT_EQ(Ulta().pd.currentState.ListenerCount(), listening - 1);
    Ulta().pd.currentState.Set(UltimateAbilityState::Activated);  // nothing left to call
    Frames(1);
}

/// An object facing a target, both in a scene of their own.
struct Facing {
    platform::Scene scene;
    platform::SceneObject& target = scene.CreateObject("Target");
    platform::SceneObject& self = scene.CreateObject("Self");
    LookAtTarget& look = self.AddComponent<LookAtTarget>();
};

TEST(LookAtTarget, TurnsTheForwardAxisTowardTheTargetOrAwayFromItWithInverseZ) {
    struct Case {
        Vector3 own, target;
        bool inverseZ;
        Vector3 forward;
    };
    const float h = std::sqrt(0.5f);
    const Case cases[] = {
        {{0, 0, 0}, {10, 0, 0}, false, {1, 0, 0}},   {{0, 0, 0}, {10, 0, 0}, true, {-1, 0, 0}},
        {{2, 1, 3}, {2, 6, 8}, false, {0, h, h}},    {{2, 1, 3}, {2, 6, 8}, true, {0, -h, -h}},
        {{5, 0, 5}, {5, 0, -20}, false, {0, 0, -1}}, {{5, 0, 5}, {5, 0, -20}, true, {0, 0, 1}},
    };
    for (const Case& c : cases) {
        Facing f;
        f.self.GetTransform().SetPosition(c.own);
        f.target.GetTransform().SetPosition(c.target);
        f.look.target = &f.target;
        f.look.inverseZ = c.inverseZ;
        f.look.OnFrame();
        const Vector3 forward = f.self.GetTransform().Forward();
        EXPECT_NEAR(forward.x, c.forward.x, 1e-5f) << "inverseZ " << c.inverseZ;
        EXPECT_NEAR(forward.y, c.forward.y, 1e-5f) << "inverseZ " << c.inverseZ;
        EXPECT_NEAR(forward.z, c.forward.z, 1e-5f) << "inverseZ " << c.inverseZ;
        EXPECT_NEAR(f.self.GetTransform().Right().y, 0, 1e-5f) << "turned with world up: no roll";
    }
}

TEST(LookAtTarget, WithoutATargetOrStandingOnItTheObjectKeepsItsRotation) {
    Facing f;
    f.self.GetTransform().SetRotation(platform::Quaternion::Euler(0, 40, 0));
    const platform::Quaternion turned = f.self.GetTransform().Rotation();
    f.look.OnFrame();  // no target
    EXPECT_EQ(f.self.GetTransform().Rotation(), turned);
    f.look.target = &f.target;  // both at the origin: no direction to face
    f.look.OnFrame();
    EXPECT_EQ(f.self.GetTransform().Rotation(), turned);
}

TEST(LookAtTarget, LookAtCameraTakesTheMainCameraOfTheCameraControllerAtCreation) {
    platform::Scene scene;
    platform::SceneObject& camera = scene.CreateObject("MainCamera");
    camera.GetTransform().SetPosition({0, 0, -10});

    // No controller yet: reported, nothing faced, and no empty controller made on the way.
    platform::SceneObject& early = scene.CreateObject("Early");
    early.SetActive(false);
    early.AddComponent<LookAtTarget>().lookAtCamera = true;
    early.SetActive(true);
    EXPECT_FALSE(early.GetComponent<LookAtTarget>()->target);
    EXPECT_EQ(scene.FindObjectOfType<CameraController>(), nullptr);

    scene.CreateObject("CameraController").AddComponent<CameraController>().cameraTransform = &camera;
    platform::SceneObject& label = scene.CreateObject("Label");
    label.SetActive(false);
    LookAtTarget& look = label.AddComponent<LookAtTarget>();
    look.lookAtCamera = true;
    look.inverseZ = true;  // forward points from the camera through the label
    label.SetActive(true);
    ASSERT_EQ(look.target.Get(), &camera);
    look.OnFrame();
    EXPECT_NEAR(label.GetTransform().Forward().z, 1.0f, 1e-5f);
}

}  // namespace
}  // namespace present_test
