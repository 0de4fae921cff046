/*
 * Checks the route a circuit builds from its waypoints: cached points and cumulative distances,
 * and the positions and headings looked up from them. Most tests use a square loop with sides of
 * 10, so a distance of 15 is halfway along the second side. The cache is filled when the circuit
 * is created, which is why later changes to waypoints don't show, while Length is filled by the
 * first position query.
 */
#include <gtest/gtest.h>

#include "Route/WaypointCircuit.h"
#include "platform/log.h"
#include "route_fixture.h"

using platform::Vector3;
using route_test::MakeCircuit;
using route_test::Square;

namespace {

void ExpectNear(Vector3 actual, Vector3 expected, float tolerance = 1e-4f) {
    EXPECT_NEAR(actual.x, expected.x, tolerance);
    EXPECT_NEAR(actual.y, expected.y, tolerance);
    EXPECT_NEAR(actual.z, expected.z, tolerance);
}

}  // namespace

TEST(WaypointCircuit, CachesCumulativeDistancesAndFillsLengthAtFirstQuery) {
    platform::Scene scene;
    auto& circuit = MakeCircuit(scene, Square());

    EXPECT_EQ(circuit.NumPoints(), 4);
    // Four waypoints give five entries: the last repeats the first point and holds the full loop,
    // 4 × 10 = 40.
    EXPECT_EQ(circuit.Distances(), (std::vector<float>{0, 10, 20, 30, 40}));
    ASSERT_EQ(circuit.Points().size(), 5u);
    EXPECT_EQ(circuit.Points().back(), circuit.Points().front());
    EXPECT_EQ(circuit.Length, 0);
    // The returned position is not needed; the call is made because it fills Length.
    circuit.GetRoutePosition(3);
    EXPECT_EQ(circuit.Length, 40);
}

TEST(WaypointCircuit, DistancesWrapOntoTheLoopWithAndWithoutSmoothing) {
    struct Case {
        float dist, same;
    } cases[] = {{45, 5}, {-5, 35}, {80, 0}, {-40, 0}, {123.5f, 3.5f}};
    for (bool smooth : {true, false}) {
        platform::Scene scene;
        auto& circuit = MakeCircuit(scene, Square(), smooth);
        for (const Case& c : cases) {
            SCOPED_TRACE(testing::Message() << "smooth " << smooth << ", dist " << c.dist);
            ExpectNear(circuit.GetRoutePosition(c.dist), circuit.GetRoutePosition(c.same), 1e-3f);
        }
    }
}

TEST(WaypointCircuit, StraightSegmentsIncludeTheClosingSegment) {
    platform::Scene scene;
    auto& circuit = MakeCircuit(scene, Square(), false);
    struct Case {
        float dist;
        Vector3 expected;
    } cases[] = {{0, {0, 0, 0}}, {5, {5, 0, 0}}, {15, {10, 0, 5}}, {25, {5, 0, 10}}, {35, {0, 0, 5}}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.dist);
        ExpectNear(circuit.GetRoutePosition(c.dist), c.expected);
    }
}

TEST(WaypointCircuit, SmoothedRoutePassesThroughEveryWaypointAndBowsBetweenThem) {
    platform::Scene scene;
    auto& circuit = MakeCircuit(scene, Square(), true);
    for (int k = 0; k < 4; ++k) {
        SCOPED_TRACE(k);
        ExpectNear(circuit.GetRoutePosition(10.0f * static_cast<float>(k)), Square()[static_cast<size_t>(k)]);
    }
    // Between two corners the spline swings outward of the straight edge (z < 0 on the first side).
    EXPECT_LT(circuit.GetRoutePosition(5).z, -0.1f);
}

TEST(WaypointCircuit, RoutePointHeadsAlongTheRoute) {
    platform::Scene scene;
    auto& circuit = MakeCircuit(scene, Square(), false);
    struct Case {
        float dist;
        Vector3 heading;
    } cases[] = {{5, {1, 0, 0}}, {15, {0, 0, 1}}, {25, {-1, 0, 0}}, {35, {0, 0, -1}}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.dist);
        Route::RoutePoint p = circuit.GetRoutePoint(c.dist);
        ExpectNear(p.position, circuit.GetRoutePosition(c.dist));
        ExpectNear(p.direction, c.heading);
    }
}

TEST(WaypointCircuit, CatmullRomMeetsItsInnerControlPoints) {
    Vector3 p0{-1, 0, 0}, p1{0, 0, 0}, p2{1, 1, 0}, p3{2, 1, 3};
    ExpectNear(Route::WaypointCircuit::CatmullRom(p0, p1, p2, p3, 0), p1);
    ExpectNear(Route::WaypointCircuit::CatmullRom(p0, p1, p2, p3, 1), p2);
    // Colinear evenly spaced points give a straight, evenly paced line.
    ExpectNear(Route::WaypointCircuit::CatmullRom({0, 0, 0}, {1, 0, 0}, {2, 0, 0}, {3, 0, 0}, 0.25f),
               {1.25f, 0, 0});
}

TEST(WaypointCircuit, MissingWaypointAddsNoDistance) {
    platform::Scene scene;
    platform::SceneObject& holder = scene.CreateObject("Waypoints");
    // The holder stays inactive until its list is complete, so the circuit doesn't build its cache
    // from a partly filled list.
    holder.SetActive(false);
    auto& circuit = holder.AddComponent<Route::WaypointCircuit>();
    for (Vector3 p : Square()) {
        auto& w = scene.CreateObject("w", &holder.GetTransform());
        w.GetTransform().SetPosition(p);
        circuit.waypointList.items.push_back(&w);
    }
    circuit.waypointList.items[2].Reset();  // an unset reference in content
    holder.SetActive(true);

    // Entries 1 and 2 lead into or out of the missing point: they stay zero and add no distance.
    EXPECT_EQ(circuit.Distances(), (std::vector<float>{0, 0, 0, 10, 20}));
    // Waypoint 1 exists, but its entry stays zero because the next one is missing. Only the first
    // and the closing side count, 10 each, which gives the 10 and 20 at the end of the distances.
    EXPECT_EQ(circuit.Points()[1], Vector3::Zero());
    EXPECT_EQ(circuit.Points()[2], Vector3::Zero());
}

TEST(WaypointCircuit, TooFewWaypointsIsReportedAndQueriesStayAtTheHolder) {
    platform::log::Capture log;
    platform::Scene scene;
    auto& circuit = MakeCircuit(scene, {{4, 0, 4}}, true, "Lane0");
    // The holder is moved after creation, so the expected position shows that the fallback reads
    // its transform at query time.
    circuit.GetTransform().SetPosition({1, 2, 3});

    EXPECT_FALSE(circuit.IsValid());
    EXPECT_EQ(log.CountContaining("[WaypointCircuit::OnCreated] circuit \"Lane0\""), 1);
    ExpectNear(circuit.GetRoutePosition(12), {1, 2, 3});
    Route::RoutePoint p = circuit.GetRoutePoint(0);
    ExpectNear(p.direction, {0, 0, 1});
}

TEST(WaypointCircuit, WaypointsMovedAfterCreationAreNotFollowed) {
    platform::Scene scene;
    auto& circuit = MakeCircuit(scene, Square(), false);
    circuit.Waypoints()[1]->GetTransform().SetPosition({50, 0, 0});
    // Distance 10 still gives the corner's old place, (10, 0, 0), from the cached points.
    ExpectNear(circuit.GetRoutePosition(10), {10, 0, 0});
}
