#include "ParticleEmissionBySpeed.h"

#include <cmath>
#include <limits>

#include "platform/log.h"

void ParticleEmissionBySpeed::OnFrame() {
    platform::ParticleSystem* effect = particles.Get();
    const platform::VehicleController* car = controller.Get();
    if (!car)
        car = CarAbove();
    if (!effect || !car) {
        if (!_reported)
            platform::log::Error(
                "[ParticleEmissionBySpeed] {0} needs both particles and controller; the effect is "
                "left as it is",
                Object().Name());
        _reported = true;
        return;
    }
    const float topSpeed = car->MaxSpeed();
    if (!(topSpeed > 0) || emission.maximum < emission.minimum) {
        if (!_reported)
            platform::log::Error(
                "[ParticleEmissionBySpeed] {0}: top speed {1} and emission {2} … {3} give no "
                "particle count; the effect shows none",
                Object().Name(), topSpeed, emission.minimum, emission.maximum);
        _reported = true;
        effect->maxParticles = 0;
        return;
    }
    const float ratio = car->CurrentSpeed() / topSpeed;
    const float count = ratio * (emission.maximum - emission.minimum) * 2;
    // Cut toward zero; a count beyond what an int holds (absurd content) is held at the largest one,
    // and a speed that is not a number shows none.
    constexpr float Largest = static_cast<float>(std::numeric_limits<int>::max() / 2);
    effect->maxParticles = std::isnan(count) ? 0
                           : count < Largest ? static_cast<int>(count)
                                             : static_cast<int>(Largest);
}

const platform::VehicleController* ParticleEmissionBySpeed::CarAbove() {
    // Looked up again only when the one found before is gone or no longer above this object: the walk
    // up the car model tests every component on the way, every frame.
    platform::VehicleController* car = _carAbove.Get();
    if (!car || !GetTransform().IsChildOf(car->GetTransform())) {
        car = Object().GetComponentInParent<platform::VehicleController>();
        _carAbove = car;
    }
    return car;
}
