/*
 * Simulates one emitter on the CPU: it ages, moves and drops live particles, then spawns new ones
 * at a steady rate or in direct bursts. Simulate and Emit both spawn through EmitOne, which draws
 * from the shared random stream and appends to particles_. That list stays in spawn order, which
 * trimming to the cap relies on. Colour and size are derived from age on request.
 */
#include "platform/particles.h"

#include <algorithm>
#include <cmath>

namespace platform {

void ParticleSystem::OnAttached() {
    // Seed 0 is replaced by 1, so the stream is repeatable either way.
    random_.seed(randomSeed == 0 ? 1u : randomSeed);
    seeded_ = true;
}

void ParticleSystem::OnEnabled() {
    if (playOnEnable)
        playing_ = true;
}

void ParticleSystem::Stop(bool clear) {
    playing_ = false;
    emitCarry_ = 0;
    if (clear)
        Clear();
}

void ParticleSystem::Clear() {
    particles_.clear();
}

void ParticleSystem::Emit(int count) {
    const int cap = std::max(0, maxParticles);
    for (int i = 0; i < count && ParticleCount() < cap; ++i) EmitOne();
}

void ParticleSystem::EmitOne() {
    if (!seeded_)
        OnAttached();
    std::uniform_real_distribution<float> unit(0.0f, 1.0f);
    const float theta = unit(random_) * std::clamp(coneAngle, 0.0f, 180.0f) * Deg2Rad;
    const float phi = unit(random_) * 2 * Pi;
    // The square root spreads particles evenly over the disc's area: a draw of 0.25 lands at half
    // the radius, which encloses a quarter of the disc.
    const float spread = std::sqrt(unit(random_)) * std::max(0.0f, radius);
    const float spreadAngle = unit(random_) * 2 * Pi;

    Vector3 forward = Vector3::Forward(), right = Vector3::Right(), up = Vector3::Up(), origin;
    if (worldSpace) {
        const Transform& t = GetTransform();
        Quaternion r = t.Rotation();
        forward = r * forward;
        right = r * right;
        up = r * up;
        origin = t.Position();
    }
    Vector3 sideways = right * std::cos(phi) + up * std::sin(phi);
    Vector3 direction = forward * std::cos(theta) + sideways * std::sin(theta);

    Particle p;
    p.position = origin + (right * std::cos(spreadAngle) + up * std::sin(spreadAngle)) * spread;
    p.velocity = direction * startSpeed;
    // Kept above zero because ColorOf and SizeOf divide by it.
    p.lifetime = std::max(1e-3f, startLifetime);
    p.size = std::max(0.0f, startSize);
    particles_.push_back(p);
}

void ParticleSystem::Simulate(float deltaTime) {
    const int cap = std::max(0, maxParticles);
    // If the cap was lowered, the oldest go first, even on a zero-length step.
    if (ParticleCount() > cap)
        particles_.erase(particles_.begin(), particles_.end() - cap);
    // Written as a negation so that NaN also stops here.
    if (!(deltaTime > 0))
        return;

    for (Particle& p : particles_) {
        p.age += deltaTime;
        p.velocity.y -= gravity * deltaTime;
        p.position += p.velocity * deltaTime;
    }
    std::erase_if(particles_, [](const Particle& p) { return p.age >= p.lifetime; });

    if (!playing_)
        return;
    emitCarry_ += static_cast<double>(std::max(0.0f, emissionRate)) * deltaTime;
    // The small allowance keeps 50 steps of 0.02 s at 10 per second at exactly 10, not 9.
    const int due = static_cast<int>(std::floor(emitCarry_ + 1e-6));
    // The full count is deducted, so particles refused by the cap are not owed later.
    emitCarry_ = std::max(0.0, emitCarry_ - due);
    // Spread this frame's particles over the frame, so a fast emitter leaves a trail, not clumps.
    for (int i = 0; i < due && ParticleCount() < cap; ++i) {
        EmitOne();
        Particle& p = particles_.back();
        // With 4 due in 0.02 s the ages are 0.0175, 0.0125, 0.0075 and 0.0025.
        p.age = deltaTime * (static_cast<float>(due - i) - 0.5f) / static_cast<float>(due);
        p.position += p.velocity * p.age;
    }
}

Color ParticleSystem::ColorOf(const Particle& p) const {
    return Color::Lerp(startColor, endColor, p.age / p.lifetime);
}

float ParticleSystem::SizeOf(const Particle& p) const {
    return p.size * mathf::Lerp(1.0f, endSizeScale, p.age / p.lifetime);
}

}  // namespace platform
