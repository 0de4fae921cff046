// Small builders shared by the route tests: a headless engine and circuits made from point lists.
#pragma once

#include <string>
#include <vector>

#include "Route/WaypointCircuit.h"
#include "game_types.h"
#include "platform/engine.h"

namespace route_test {

/// A headless engine on the virtual clock: every RunFrame advances 0.02 s with one physics step.
inline platform::EngineSettings HeadlessSettings() {
    platform::EngineSettings s;
    s.headless = true;
    s.seed = 7;
    s.types = gametest::GameTypes();
    return s;
}

/// A circuit on a new holder object, with one waypoint child per point, created (cached) at once.
inline Route::WaypointCircuit& MakeCircuit(platform::Scene& scene,
                                           const std::vector<platform::Vector3>& points, bool smooth = true,
                                           std::string tag = "Lane1") {
    platform::SceneObject& holder = scene.CreateObject("Waypoints");
    holder.SetActive(false);  // OnCreated waits for the first activation, after the fields are set
    auto& circuit = holder.AddComponent<Route::WaypointCircuit>();
    circuit.waypointTag = std::move(tag);
    circuit.smoothRoute = smooth;
    for (size_t k = 0; k < points.size(); ++k) {
        platform::SceneObject& w = scene.CreateObject("Waypoint" + std::to_string(k), &holder.GetTransform());
        w.GetTransform().SetPosition(points[k]);
        circuit.waypointList.items.push_back(&w);
    }
    holder.SetActive(true);
    return circuit;
}

/// The square loop of side 10 m used throughout: 0,0,0 → 10,0,0 → 10,0,10 → 0,0,10.
inline std::vector<platform::Vector3> Square() {
    return {{0, 0, 0}, {10, 0, 0}, {10, 0, 10}, {0, 0, 10}};
}

}  // namespace route_test
