/*
 * Switches a zone camera between two priorities as the player's car enters, stays in, leaves or is
 * reset. Every change goes through SetPriority, and `_isEnabled` keeps repeated stay events from
 * setting the priority again. The reset listener is added at readiness and removed on destruction.
 */
#include "VirtualCameraCollider.h"

#include "BaseAgentControl.h"
#include "GameAgentsHolder.h"
#include "GameEngine/Extensions/SceneObjectExtentions.h"
#include "GameEngine/Infrastracture/Singletons/SingletonManager.h"
#include "GameEngine/Infrastracture/Types/Delegate.h"
#include "Gameplay/PlayerControl.h"
#include "Managers/GameManager.h"
#include "platform/log.h"

using GameEngine::Extensions::SceneObjectExtentions;
using GameEngine::Infrastracture::Singletons::SingletonManager;
using GameEngine::Infrastracture::Types::MakeDelegate;

void VirtualCameraCollider::OnFirstFrame() {
    if (platform::VirtualCamera* camera = virtualCamera.Get()) {
        // Looked up without creating one: an empty holder made here would hide the scene's own.
        Gameplay::PlayerControl* player = nullptr;
        if (GetScene().FindObjectOfType<GameAgentsHolder>())
            player = GameAgentsHolder::GetInstance(GetScene()).playerControl.Get();
        if (player)
            camera->SetLookAt(&player->GetTransform());
        else
            platform::log::Warning(
                "[VirtualCameraCollider] {0}: the agents holder has no player's car to aim at",
                Object().Name());
    }
    // Comes last because the base step leads to readiness: the camera is aimed before resets are
    // listened to.
    BehaviourExtended::OnFirstFrame();
}

void VirtualCameraCollider::OnSystemReady() {
    _gameManager = SingletonManager::Get<Managers::GameManager>();
    if (auto* game = _gameManager.Get())
        game->OnAgentReset.Add(MakeDelegate(this, &VirtualCameraCollider::OnAgentReset));
    BehaviourExtended::OnSystemReady();
}

void VirtualCameraCollider::OnDestroyed() {
    // The handle is resolved again here, as the manager may already be gone. The delegate is built
    // from the same object and method as the one added.
    if (auto* game = _gameManager.Get())
        game->OnAgentReset.Remove(MakeDelegate(this, &VirtualCameraCollider::OnAgentReset));
    _gameManager.Reset();
    BehaviourExtended::OnDestroyed();
}

bool VirtualCameraCollider::IsPlayer(const platform::Collider& other) {
    return SceneObjectExtentions::Has<Gameplay::PlayerControl>(other.Object(), true);
}

void VirtualCameraCollider::OnZoneEnter(platform::Collider& other) {
    // Leaves `_isEnabled` false, so the first stay event sets the same priority once more and then
    // sets the flag.
    if (IsPlayer(other))
        SetPriority(HighPriority);
}

void VirtualCameraCollider::OnZoneStay(platform::Collider& other) {
    // The flag is tested first, which spares the component lookup on later stay events.
    if (_isEnabled || !IsPlayer(other))
        return;
    _isEnabled = true;
    SetPriority(HighPriority);
}

void VirtualCameraCollider::OnZoneExit(platform::Collider& other) {
    if (!IsPlayer(other))
        return;
    SetPriority(DefaultPriority);
    _isEnabled = false;
}

void VirtualCameraCollider::OnAgentReset(BaseAgentControl& agent) {
    if (!dynamic_cast<Gameplay::PlayerControl*>(&agent))
        return;
    SetPriority(DefaultPriority);
    // Without this a car reset inside the zone would keep the camera low; with it the priority
    // goes 15, 10, then 15 at the next stay.
    _isEnabled = false;
}

void VirtualCameraCollider::SetPriority(int32_t priority) {
    platform::VirtualCamera* camera = virtualCamera.Get();
    if (!camera) {
        // Reports a missing camera once per zone, however many events follow.
        if (!_reportedMissingCamera)
            platform::log::Error("[VirtualCameraCollider] {0} has no virtualCamera; the zone changes no shot",
                                 Object().Name());
        _reportedMissingCamera = true;
        return;
    }
    camera->SetPriority(priority);
}
