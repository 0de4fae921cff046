// A particle effect that plays while the ultimate ability is active.
#pragma once

#include "GameEngine/Infrastracture/BehaviourExtended.h"
#include "Managers/UltimateAbilityState.h"
#include "platform/handle.h"
#include "platform/particles.h"

namespace Managers {
class UltimateAbilityManager;
}

/// Follows the ability phase: an emission rate of 2 particles per second while Activated, 0 for every
/// other phase. Before the first phase change the effect keeps the rate set in content. Destroying the
/// effect (a car model replaced in the garage) stops it listening.
class ParticleEmissionByUlta final : public GameEngine::Infrastracture::BehaviourExtended {
public:
    /// Particles per second while the ability is active.
    static constexpr float ActiveEmissionRate = 2.0f;

    /// The effect to switch.
    platform::Handle<platform::ParticleSystem> particles;

    /// Listener of the ability phase.
    void OnUltaStateChanged(Managers::UltimateAbilityState newState);

protected:
    /// The base ready step first, then listens to the ability phase (not called at subscription).
    void OnSystemReady() override;
    /// Stops listening to the ability phase, then the base destroy step.
    void OnDestroyed() override;

private:
    platform::Handle<Managers::UltimateAbilityManager> _ultaManager;
    bool _reportedMissingParticles = false;
};
