// A trigger zone along the route with its own camera, raised while the player's car is inside.
#pragma once

#include <cstdint>

#include "GameEngine/Infrastracture/BehaviourExtended.h"
#include "platform/camera.h"
#include "platform/handle.h"
#include "platform/physics.h"

class BaseAgentControl;
namespace Managers {
class GameManager;
}

/// A zone camera on a trigger volume (physics layer 12, "Zones"). The player's car entering the zone
/// raises the camera to HighPriority at once; the first stay event after that marks the zone raised, so a
/// stay after a reset raises it again; leaving the zone or a reset of the player's car lowers it to
/// DefaultPriority. A collider counts as the player's car when it or one of its parents carries a
/// PlayerControl; other colliders (rivals, obstacles) are ignored. Zones are independent: two overlapping
/// zones may both be raised. At its first frame the camera is aimed at the player's car of the scene's
/// agents holder. Works in every game state.
class VirtualCameraCollider final : public GameEngine::Infrastracture::BehaviourExtended {
public:
    /// Zone camera priority while the player is outside; the scene priority is expected to be this too.
    static constexpr int32_t DefaultPriority = 10;
    /// Zone camera priority while the player is inside: above the player camera, below the ability camera.
    static constexpr int32_t HighPriority = 15;

    /// This zone's camera.
    platform::Handle<platform::VirtualCamera> virtualCamera;

    void OnZoneEnter(platform::Collider& other) override;
    void OnZoneStay(platform::Collider& other) override;
    void OnZoneExit(platform::Collider& other) override;

    /// Listener of GameManager::OnAgentReset: a reset of the player's car lowers the camera; a rival's
    /// reset changes nothing.
    void OnAgentReset(BaseAgentControl& agent);

    /// True once a stay event of the player's car has raised the zone; false after it left or was reset.
    bool IsEnabled() const { return _isEnabled; }

protected:
    /// Aims the camera at the player's car, then the base first-frame step (which leads to readiness).
    void OnFirstFrame() override;
    /// Listens to agent resets, then the base ready step.
    void OnSystemReady() override;
    /// Stops listening to agent resets, then the base destroy step.
    void OnDestroyed() override;

private:
    static bool IsPlayer(const platform::Collider& other);
    void SetPriority(int32_t priority);

    platform::Handle<Managers::GameManager> _gameManager;
    bool _isEnabled = false;
    bool _reportedMissingCamera = false;
};
