/*
 * Turns a list of waypoint objects into a table of positions and running distances, then answers
 * route queries by searching that table for the segment around a distance. OnCreated fills the
 * table before it sets the waypoint count, and IsValid compares the two, so a query made earlier
 * gets the fallback position. GetRoutePoint samples GetRoutePosition twice, which leaves the
 * working values of the second sample on the circuit.
 */
#include "Route/WaypointCircuit.h"

#include <algorithm>
#include <cmath>

#include "platform/log.h"

namespace Route {

using platform::Vector3;

void WaypointCircuit::OnCreated() {
    waypointList.circuit = this;
    if (Waypoints().size() > 1)
        CachePositionsAndDistances();
    numPoints = static_cast<int>(Waypoints().size());
    // Only caching can clear this flag, and it sizes `distances` first, so back() below has an
    // entry to read.
    if (!withinExtent) {
        reportedInvalid = true;
        // The negated comparison makes a NaN coordinate count as too far.
        const bool far = std::any_of(points.begin(), points.end(), [](Vector3 p) {
            return !(std::fabs(p.x) <= MaxExtent && std::fabs(p.y) <= MaxExtent &&
                     std::fabs(p.z) <= MaxExtent);
        });
        platform::log::Error(
            "[WaypointCircuit::OnCreated] {0}: circuit \"{1}\" on '{2}' {3}; a route stays within {4} m, so "
            "this one is not used",
            Where(), waypointTag, Object().Name(),
            far ? "has a waypoint beyond " + std::to_string(static_cast<int>(MaxExtent)) + " m of the origin"
                : fmt::format("is {0} m long", distances.back()),
            MaxExtent);
    } else if (!IsValid()) {
        reportedInvalid = true;
        platform::log::Error(
            "[WaypointCircuit::OnCreated] circuit \"{0}\" on '{1}' has {2} waypoints and a length of {3} m; "
            "a route "
            "needs at least two waypoints apart from each other",
            waypointTag, Object().Name(), numPoints, distances.empty() ? 0.0f : distances.back());
    }
}

bool WaypointCircuit::IsValid() const {
    // The size test fails if the table was cached again for a list of another length, since
    // caching leaves numPoints alone. A positive length also keeps the wrap in GetRoutePosition
    // from dividing by zero.
    return numPoints > 1 && distances.size() == static_cast<size_t>(numPoints) + 1 && distances.back() > 0 &&
           withinExtent;
}

void WaypointCircuit::CachePositionsAndDistances() {
    const auto& items = Waypoints();
    const size_t n = items.size();
    points.assign(n + 1, Vector3::Zero());
    distances.assign(n + 1, 0.0f);
    withinExtent = true;
    if (n == 0)
        return;
    auto within = [](Vector3 p) {
        return std::fabs(p.x) <= MaxExtent && std::fabs(p.y) <= MaxExtent && std::fabs(p.z) <= MaxExtent;
    };
    float acc = 0;
    // One pass more than there are waypoints, to write the closing entry. A square with 10 m sides
    // gives distances 0, 10, 20, 30, 40, and points[4] repeats points[0].
    for (size_t k = 0; k <= n; ++k) {
        platform::SceneObject* a = items[k % n].Get();
        platform::SceneObject* b = items[(k + 1) % n].Get();
        if (!a || !b)
            continue;
        Vector3 pa = a->GetTransform().Position();
        Vector3 pb = b->GetTransform().Position();
        withinExtent = withinExtent && within(pa);
        points[k] = pa;
        distances[k] = acc;
        acc += Vector3::Distance(pa, pb);
    }
    // NaN fails the comparison too.
    withinExtent = withinExtent && acc <= MaxExtent;
}

Vector3 WaypointCircuit::FallbackPosition() const {
    return GetTransform().Position();
}

Vector3 WaypointCircuit::GetRoutePosition(float dist) {
    if (!IsValid()) {
        if (!reportedInvalid) {
            reportedInvalid = true;
            platform::log::Error(
                "[WaypointCircuit::GetRoutePosition] circuit \"{0}\" on '{1}' is not a usable route",
                waypointTag, Object().Name());
        }
        return FallbackPosition();
    }
    const int n = numPoints;
    if (Length == 0)
        Length = distances[static_cast<size_t>(n)];

    // Floor wraps negative distances forward too: on a 40 m loop, -5 becomes 35 and 95 becomes 15.
    dist = dist - Length * std::floor(dist / Length);
    if (!std::isfinite(dist))
        dist = 0;

    int point = n;  // rounding can leave dist a hair above the last entry; that is the closing segment
    for (int k = 0; k <= n; ++k) {
        if (distances[static_cast<size_t>(k)] >= dist) {
            point = k;
            break;
        }
    }

    // Adding n keeps the index from going negative at point 0. There the segment runs from entry n
    // - 1 to entry 0 and `i` comes out as 1, which is the first waypoint.
    p1n = (point - 1 + n) % n;
    // Left unwrapped until `i` is known: on the closing segment, entry n holds the loop length,
    // while entry 0 would give 0.
    p2n = point;
    i = platform::mathf::InverseLerp(distances[static_cast<size_t>(p1n)], distances[static_cast<size_t>(p2n)],
                                     dist);

    if (smoothRoute) {
        p0n = (point - 2 + n) % n;
        p3n = (point + 1) % n;
        p2n = p2n % n;
        P0 = points[static_cast<size_t>(p0n)];
        P1 = points[static_cast<size_t>(p1n)];
        P2 = points[static_cast<size_t>(p2n)];
        P3 = points[static_cast<size_t>(p3n)];
        return CatmullRom(P0, P1, P2, P3, i);
    }
    return Vector3::Lerp(points[static_cast<size_t>(p1n)], points[static_cast<size_t>(p2n)], i);
}

Vector3 WaypointCircuit::CatmullRom(Vector3 p0, Vector3 p1, Vector3 p2, Vector3 p3, float i) {
    // At i = 0 this reduces to p1 and at i = 1 to p2, so the curve passes through the waypoints;
    // p0 and p3 only shape the bend.
    return (p1 * 2.0f + (p2 - p0) * i + (p0 * 2.0f - p1 * 5.0f + p2 * 4.0f - p3) * (i * i) +
            (p1 * 3.0f - p0 - p2 * 3.0f + p3) * (i * i * i)) *
           0.5f;
}

RoutePoint WaypointCircuit::GetRoutePoint(float dist) {
    Vector3 a = GetRoutePosition(dist);
    Vector3 b = GetRoutePosition(dist + 0.1f);
    Vector3 direction = (b - a).Normalized();
    // Both samples coincide on an unusable circuit, so the holder's forward stands in for a
    // heading.
    if (direction == Vector3::Zero())
        direction = GetTransform().Forward();
    return {a, direction};
}

}  // namespace Route
