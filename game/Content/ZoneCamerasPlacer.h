// Places the zone cameras of every live level along its route, in its bends.
#pragma once

#include <vector>

#include "GameEngine/Infrastracture/BehaviourExtended.h"
#include "Level.h"
#include "platform/handle.h"
#include "platform/math.h"
#include "platform/scene.h"

namespace Managers {
class LevelManager;
}
namespace Route {
class WaypointCircuit;
}

namespace Content {

/// A bend of a route, as the placer finds it: route metres and the signed turn in degrees (positive
/// turns right).
struct RouteBend {
    float start = 0;
    float end = 0;
    float turn = 0;
};

/// Gives every level that becomes live a few zone cameras: in its sharpest bends, a trigger box on layer
/// 12 ("Zones") with a VirtualCameraCollider, and a camera standing high on the inside of the bend that
/// follows the player's car round it. They are built under "CameraZones", a child of the level object,
/// so they go with the level. The route is the level's first waypoint circuit (its middle lane).
///
/// A bend is a stretch where the heading turns faster than minTurnRate (measured over turnWindow metres
/// of route); it gets a zone when it turns by
/// at least minBendTurn in all and lies at least routeClearance metres from the start of the loop and
/// from its end (the start grid and the finish). The zone covers at most maxZoneLength metres of route
/// round the bend's middle. A level without a usable circuit gets none (logged).
class ZoneCamerasPlacer final : public GameEngine::Infrastracture::BehaviourExtended {
public:
    int maxZones = 3;
    float sampleSpacing = 3;       ///< route metres between heading samples
    float turnWindow = 12;         ///< route metres over which each sample's turn rate is measured
    float minTurnRate = 0.5f;      ///< degrees per metre (a radius of about 115 m)
    float minBendTurn = 40;        ///< degrees
    float routeClearance = 60;     ///< metres
    float maxZoneLength = 60;      ///< metres of route
    float roadWidth = 15;          ///< metres; the box reaches zoneMargin beyond the road on each side
    float zoneMargin = 3;          ///< metres
    float zoneHeight = 8;          ///< metres
    float cameraInset = 22;        ///< metres from the bend's middle toward its inside
    float cameraHeight = 15;       ///< metres above the route
    float cameraFieldOfView = 55;  ///< degrees, vertical

    /// Builds the zones of `level`, unless it has its "CameraZones" already. Returns the zone objects built.
    std::vector<platform::SceneObject*> PlaceZones(Level& level);

    /// The bends of `circuit` that qualify, sharpest first, at most maxZones.
    std::vector<RouteBend> FindBends(Route::WaypointCircuit& circuit) const;

protected:
    /// The base ready step, then listens to the live level (and places zones in one already live).
    void OnSystemReady() override;
    void OnDestroyed() override;

private:
    void OnLevelChanged(platform::Handle<Level> newLevel);
    platform::SceneObject& BuildZone(Route::WaypointCircuit& circuit, const RouteBend& bend,
                                     platform::Transform& parent, int index);

    platform::Handle<Managers::LevelManager> _levelManager;
};

}  // namespace Content
