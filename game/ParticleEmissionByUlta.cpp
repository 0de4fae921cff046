/*
 * Switches a particle effect's emission rate as the ultimate ability changes phase. OnSystemReady
 * fetches the manager and subscribes, OnUltaStateChanged writes the rate, and OnDestroyed
 * unsubscribes through the same handle. With no manager found, nothing is subscribed and the
 * effect keeps its rate.
 */
#include "ParticleEmissionByUlta.h"

#include "GameEngine/Infrastracture/Singletons/SingletonManager.h"
#include "Managers/UltimateAbilityManager.h"
#include "platform/log.h"

using GameEngine::Infrastracture::Singletons::SingletonManager;
using Managers::UltimateAbilityState;

void ParticleEmissionByUlta::OnSystemReady() {
    BehaviourExtended::OnSystemReady();
    _ultaManager = SingletonManager::Get<Managers::UltimateAbilityManager>();
    if (auto* ulta = _ultaManager.Get())
        ulta->pd.currentState.AddListener(this, &ParticleEmissionByUlta::OnUltaStateChanged);
}

void ParticleEmissionByUlta::OnDestroyed() {
    // The manager may already be gone by now, so the handle is resolved again before the listener
    // is removed.
    if (auto* ulta = _ultaManager.Get())
        ulta->pd.currentState.RemoveListener(this, &ParticleEmissionByUlta::OnUltaStateChanged);
    _ultaManager.Reset();
    BehaviourExtended::OnDestroyed();
}

void ParticleEmissionByUlta::OnUltaStateChanged(UltimateAbilityState newState) {
    platform::ParticleSystem* effect = particles.Get();
    if (!effect) {
        if (!_reportedMissingParticles)
            platform::log::Error("[ParticleEmissionByUlta] {0} has no particles to switch", Object().Name());
        _reportedMissingParticles = true;
        return;
    }
    effect->emissionRate = newState == UltimateAbilityState::Activated ? ActiveEmissionRate : 0.0f;
}
