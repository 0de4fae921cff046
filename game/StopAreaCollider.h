// The zone before an obstacle where checkpoints are recorded and rivals wait for a clear road.
#pragma once

#include <vector>

#include "EnemyControl.h"
#include "GameEngine/Infrastracture/BehaviourExtended.h"
#include "Obstacle.h"
#include "platform/handle.h"
#include "platform/physics.h"

/// A box trigger before an obstacle. Every car that enters records a checkpoint at the box's centre
/// (stored at height 1.0); a rival that enters while the obstacle cannot be passed brakes and is held
/// until canBePassed next becomes true, in the same step in which that happens. The player's car is
/// never held. Works in every game state.
class StopAreaCollider final : public GameEngine::Infrastracture::BehaviourExtended {
public:
    /// The obstacle this area guards.
    platform::Handle<Obstacle> obstacle;

    void OnZoneEnter(platform::Collider& other) override;

    /// Listener of obstacle->canBePassed: true releases every held rival (driving again) and empties
    /// the list; false does nothing.
    void OnPassedStateChanged(bool canBePassed);

    /// True when the world point `position` lies inside this area's box (false without a box).
    bool Contains(platform::Vector3 position) const;

    /// Rivals held here, in order of arrival (a rival with several colliders may be listed more than once).
    const std::vector<platform::Handle<EnemyControl>>& WaitedToPassEnemies() const {
        return _waitedToPassEnemies;
    }

protected:
    /// Finds the box trigger on this object and listens to the obstacle; missing pieces are reported.
    void OnCreated() override;
    void OnDestroyed() override;

private:
    platform::Handle<platform::BoxCollider> _boxCollider;
    std::vector<platform::Handle<EnemyControl>> _waitedToPassEnemies;
};
