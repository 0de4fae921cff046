// Hands a car's tracker the circuit of the live level that carries the car's route tag.
#pragma once

#include <string>

#include "GameEngine/Infrastracture/BehaviourExtended.h"
#include "Route/WaypointProgressTracker.h"
#include "platform/handle.h"
#include "platform/scene.h"

class Level;
namespace Managers {
class LevelManager;
}

namespace Route {

/// One per car. Whenever LevelManager publishes a new live level, `level` becomes that level's
/// waypoints holder and `tracker.circuit` the first WaypointCircuit on the holder itself (not its
/// children) whose waypointTag equals `waypointTag` exactly. That happens inside the level creation,
/// before the Start hooks of the cars, so a new level's circuits are in place when the cars are reset.
/// A level without a circuit for the tag leaves the tracker without a circuit (the car then only
/// brakes) and logs a content error. Main thread only.
class WayPointCircuitChooser : public GameEngine::Infrastracture::BehaviourExtended {
public:
    /// The car's tracker.
    platform::Handle<WaypointProgressTracker> tracker;
    /// The live level's waypoints holder, set on each level change.
    platform::Handle<platform::SceneObject> level;
    /// The route tag this car follows ("Lane1").
    std::string waypointTag;

    /// `level` = the new level's waypoints holder, then ChooseTracker().
    void OnLevelChanged(platform::Handle<Level> newLevel);
    /// Points the tracker at the circuit on `level` carrying `waypointTag`.
    void ChooseTracker();

protected:
    /// Fetches LevelManager and listens to its CurrentLevel, then the base hook.
    void OnSystemReady() override;
    /// Removes that listener, then the base hook.
    void OnDestroyed() override;
    void OnGameStarted() override {}

private:
    platform::Handle<Managers::LevelManager> _levelManager;
};

}  // namespace Route
