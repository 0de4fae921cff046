// Exhaust particles scaled by the share of top speed.
#include <gtest/gtest.h>

#include <cmath>

#include "ParticleEmissionBySpeed.h"
#include "platform/log.h"
#include "present_fixture.h"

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

TEST(ParticleEmissionBySpeed, AnEffectMovedToAnotherCarFollowsThatCar) {
    CarWithExhaust setup;
    setup.effect.particles = &setup.particles;
    setup.effect.emission = {0, 50};
    setup.body.SetVelocity({0, 0, 5});
    platform::SceneObject& other = setup.scene.CreateObject("Other");
    auto& otherBody = other.AddComponent<platform::Rigidbody>();
    auto& otherCar = other.AddComponent<VehicleController>();
    otherCar.topSpeed = setup.vehicle.topSpeed;
    otherBody.SetVelocity({0, 0, 10});
    setup.effect.OnFrame();
    EXPECT_EQ(setup.particles.maxParticles, 50);

    setup.exhaust.GetTransform().SetParent(&other.GetTransform());  // a model handed to another car
    setup.effect.OnFrame();
    EXPECT_EQ(setup.particles.maxParticles, 100);

    setup.scene.Destroy(otherCar);  // the car above loses its controller
    setup.scene.FlushDestroyed();
    platform::log::Capture capture;
    setup.effect.OnFrame();
    EXPECT_EQ(setup.particles.maxParticles, 100) << "left as it was";
    EXPECT_EQ(capture.Texts(platform::LogLevel::Error).size(), 1u);
}

}  // namespace
}  // namespace present_test
