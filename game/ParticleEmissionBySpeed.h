// Particle effects that scale with a car's speed (exhaust, speed streaks).
#pragma once

#include "GameEngine/Infrastracture/BehaviourExtended.h"
#include "platform/handle.h"
#include "platform/particles.h"
#include "platform/vehicle.h"

/// A pair of particle counts set in content: the effect's range from standing to top speed.
struct FloatRange {
    float minimum = 0;
    float maximum = 0;
};

/// Every rendered frame, whatever the game state, sets the effect's maximum particle count from the car's
/// speed: speed ÷ top speed × (emission maximum − minimum) × 2, cut toward zero. At top speed with 0 … 50
/// the effect holds at most 100 particles; standing still, none. A car faster than its top speed gets
/// proportionally more. A missing effect or car, a top speed that is not above zero, or a maximum below
/// the minimum is reported once; the count is then left alone (missing parts) or 0.
class ParticleEmissionBySpeed final : public GameEngine::Infrastracture::BehaviourExtended {
public:
    /// The effect to scale.
    platform::Handle<platform::ParticleSystem> particles;
    /// The car whose speed drives the effect. Left empty, the first vehicle controller on this object or
    /// above it is used (an effect riding on a car); the one found is kept while it stays above.
    platform::Handle<platform::VehicleController> controller;
    /// Only its two values are used.
    FloatRange emission;

    void OnFrame() override;

private:
    const platform::VehicleController* CarAbove();

    bool _reported = false;
    platform::Handle<platform::VehicleController> _carAbove;  // found on this object or above it
};
