// A deadly part of an obstacle.
#pragma once

#include "GameEngine/Infrastracture/BehaviourExtended.h"
#include "platform/handle.h"
#include "platform/physics.h"

namespace Managers {
class GameManager;
}

/// A deadly collider (trigger or solid), on an obstacle's object or a child of it, or standing alone
/// (the volume under the track). During a race an agent touching it is hit (GameManager::ResetAgent)
/// and the obstacle above it, if any, pauses for a second. Outside the Start state it does nothing.
class DeathCollider final : public GameEngine::Infrastracture::BehaviourExtended {
public:
    void OnZoneEnter(platform::Collider& other) override;
    void OnContact(const platform::Contact& contact) override;

    /// Only while the game state is Start: the agent that `agentObject` belongs to (itself or a parent)
    /// is hit, then TryStopObstacle(). An object of no agent is ignored.
    void TryResetAgent(platform::SceneObject& agentObject);
    /// Stops the Obstacle on this collider's object or its parents, if there is one.
    void TryStopObstacle();

protected:
    void OnSystemReady() override;

private:
    platform::Handle<Managers::GameManager> _gameManager;
};
