// A closed route through an ordered list of waypoints, with distance-based position queries.
#pragma once

#include <string>
#include <vector>

#include "platform/handle.h"
#include "platform/math.h"
#include "platform/scene.h"

namespace Route {

/// A sample of a route: where it is and which way it heads there (unit length).
struct RoutePoint {
    platform::Vector3 position;
    platform::Vector3 direction;
};

class WaypointCircuit;

/// The waypoints of one circuit, in route order, as content lists them.
struct WaypointList {
    /// The circuit that owns this list; set by the circuit when it is created.
    WaypointCircuit* circuit = nullptr;
    /// The waypoint objects. An entry that is unset or destroyed counts as missing.
    std::vector<platform::Handle<platform::SceneObject>> items;
};

/// A closed loop through `waypointList`, smoothed with a uniform Catmull–Rom spline (or straight
/// segments with smoothRoute off). Lives on a level's waypoints holder, one per route tag.
///
/// Waypoint positions are cached once, on creation: waypoints that move later are not followed.
/// Distances are in metres along the loop; queries accept any distance and wrap it onto the loop.
/// A circuit with fewer than two waypoints, a loop longer than MaxExtent or a waypoint farther than
/// MaxExtent from the world origin on any axis is a content error: it is logged on creation and every
/// query then answers the holder's own position (heading forward). One query at a time (the last
/// query's working values are kept on the circuit). Main thread only.
class WaypointCircuit : public platform::Behaviour {
public:
    /// Metres: the longest loop, and the farthest a waypoint may stand from the origin on any axis.
    static constexpr float MaxExtent = 100000;

    /// The route tag choosers match against ("Lane0").
    std::string waypointTag;
    WaypointList waypointList;
    /// Catmull–Rom smoothing on; off gives straight segments between the waypoints.
    bool smoothRoute = true;
    /// The loop length in metres; 0 until the first route query fills it.
    float Length = 0;

    /// The waypoint objects in route order.
    const std::vector<platform::Handle<platform::SceneObject>>& Waypoints() const {
        return waypointList.items;
    }

    void OnCreated() override;

    /// Position on the loop at route distance `dist` (any value; it wraps).
    platform::Vector3 GetRoutePosition(float dist);
    /// Position and heading at `dist`: the heading points toward the position 0.1 m further on.
    RoutePoint GetRoutePoint(float dist);
    /// The uniform Catmull–Rom spline between p1 (i = 0) and p2 (i = 1).
    static platform::Vector3 CatmullRom(platform::Vector3 p0, platform::Vector3 p1, platform::Vector3 p2,
                                        platform::Vector3 p3, float i);
    /// Fills `points` and `distances` from the current waypoint positions; a missing waypoint leaves
    /// its entry zero and adds no distance.
    void CachePositionsAndDistances();

    /// True when the circuit has at least two waypoints and a loop longer than zero, and both loop and
    /// waypoints stay within MaxExtent.
    bool IsValid() const;
    /// Number of waypoints, set on creation.
    int NumPoints() const { return numPoints; }
    /// Cached positions and cumulative distances: NumPoints() + 1 entries each, the last one closing
    /// the loop (its position repeats the first, its distance is the loop length).
    const std::vector<platform::Vector3>& Points() const { return points; }
    const std::vector<float>& Distances() const { return distances; }

private:
    int numPoints = 0;
    std::vector<platform::Vector3> points;
    std::vector<float> distances;
    bool withinExtent = true;  // every cached point and the loop length, as of the last caching
    bool reportedInvalid = false;

    // Working values of the last query.
    int p0n = 0, p1n = 0, p2n = 0, p3n = 0;
    float i = 0;
    platform::Vector3 P0, P1, P2, P3;

    platform::Vector3 FallbackPosition() const;
};

}  // namespace Route
