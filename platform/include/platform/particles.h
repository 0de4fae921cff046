// Billboard particle systems: emitted at a rate over time up to a maximum count, simulated in
// headless runs too (particle counts are part of what the game sees), drawn by the renderer.
#pragma once

#include <cstdint>
#include <random>
#include <vector>

#include "platform/math.h"
#include "platform/scene.h"

namespace platform {

struct Particle {
    Vector3 position;  ///< world metres (local to the emitter when not worldSpace)
    Vector3 velocity;  ///< metres per second, same space as position
    float age = 0;     ///< seconds since emission
    float lifetime = 1;
    float size = 0.3f;  ///< metres across at emission
};

/// Emits particles from its object along the object's forward axis, inside a cone. The fields may
/// be changed at any time; the next Simulate uses them.
class ParticleSystem : public Component {
public:
    int maxParticles = 50;       ///< never more alive at once; lowering it removes the oldest at once
    float emissionRate = 10.0f;  ///< particles per second while playing; 0 emits none
    float startLifetime = 1.0f;  ///< seconds
    float startSpeed = 3.0f;     ///< metres per second
    float startSize = 0.4f;      ///< metres
    float endSizeScale = 1.5f;   ///< size at the end of life relative to the start
    Color startColor = Color::White();
    Color endColor{1, 1, 1, 0};  ///< colour at the end of life (fade out by default)
    float gravity = 0.0f;        ///< metres per second squared downwards (negative rises)
    float coneAngle = 15.0f;     ///< degrees between the forward axis and the widest direction
    float radius = 0.1f;         ///< metres around the object where particles start
    bool worldSpace = true;      ///< particles stay where emitted when the object moves on
    bool playOnEnable = true;
    uint32_t randomSeed = 1;  ///< same seed, same particles

    /// Ages and moves the particles, removes the dead, then emits `emissionRate` × `deltaTime`
    /// (fractions carry over to the next call) while playing, up to `maxParticles`.
    void Simulate(float deltaTime);
    void Play() { playing_ = true; }
    /// Stops emitting; living particles play out unless `clear`.
    void Stop(bool clear = false);
    bool IsPlaying() const { return playing_; }
    /// Emits `count` particles now (up to maxParticles), playing or not.
    void Emit(int count);
    void Clear();

    int ParticleCount() const { return static_cast<int>(particles_.size()); }
    /// Oldest first. Valid until the next Simulate, Emit or Clear.
    const std::vector<Particle>& Particles() const { return particles_; }
    /// Colour and size of `p` at its age.
    Color ColorOf(const Particle& p) const;
    float SizeOf(const Particle& p) const;

protected:
    void OnAttached() override;
    void OnEnabled() override;

private:
    void EmitOne();
    std::vector<Particle> particles_;
    std::minstd_rand random_;
    double emitCarry_ = 0;  // particles due but not yet emitted (fraction)
    bool playing_ = false;
    bool seeded_ = false;
};

}  // namespace platform
