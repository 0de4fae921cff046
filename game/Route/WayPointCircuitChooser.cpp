/*
 * Keeps a car's tracker on a circuit of the live level by listening to LevelManager's current
 * level. Each change stores that level's holder, then searches it for the car's tag. ChooseTracker
 * reads only stored handles, so `level`, `tracker` and `waypointTag` must be set before it runs.
 */
#include "Route/WayPointCircuitChooser.h"

#include "GameEngine/Infrastracture/Singletons/SingletonManager.h"
#include "Level.h"
#include "Managers/LevelManager.h"
#include "Route/WaypointCircuit.h"
#include "platform/log.h"

namespace Route {

using GameEngine::Infrastracture::Singletons::SingletonManager;

void WayPointCircuitChooser::OnSystemReady() {
    _levelManager = SingletonManager::Get<Managers::LevelManager>();
    if (auto* manager = _levelManager.Get())
        manager->CurrentLevel.AddListener(this, &WayPointCircuitChooser::OnLevelChanged);
    BehaviourExtended::OnSystemReady();
}

void WayPointCircuitChooser::OnDestroyed() {
    if (auto* manager = _levelManager.Get())
        manager->CurrentLevel.RemoveListener(this, &WayPointCircuitChooser::OnLevelChanged);
    BehaviourExtended::OnDestroyed();
}

void WayPointCircuitChooser::OnLevelChanged(platform::Handle<Level> newLevel) {
    const Level* live = newLevel.Get();
    // A null level or one without a holder stores null; ChooseTracker still runs, so the tracker
    // drops the old level's circuit.
    level = live && live->waypointsHolder ? &live->waypointsHolder->Object() : nullptr;
    ChooseTracker();
}

void WayPointCircuitChooser::ChooseTracker() {
    WaypointProgressTracker* carTracker = tracker.Get();
    if (!carTracker) {
        platform::log::Error("[WayPointCircuitChooser::ChooseTracker] '{0}' has no tracker", Object().Name());
        return;
    }
    // Cleared before the search, so both error exits below leave no circuit instead of one from
    // the previous level.
    carTracker->circuit = nullptr;
    platform::SceneObject* holder = level.Get();
    if (!holder) {
        platform::log::Error(
            "[WayPointCircuitChooser::ChooseTracker] '{0}': the live level has no waypoints holder",
            Object().Name());
        return;
    }
    for (WaypointCircuit* circuit : holder->GetComponents<WaypointCircuit>()) {
        if (circuit->waypointTag != waypointTag)
            continue;
        // The first match wins; later circuits with the same tag are ignored.
        carTracker->circuit = circuit;
        return;
    }
    platform::log::Error(
        "[WayPointCircuitChooser::ChooseTracker] '{0}' finds no circuit tagged \"{1}\" on '{2}'",
        Object().Name(), waypointTag, holder->Name());
}

}  // namespace Route
