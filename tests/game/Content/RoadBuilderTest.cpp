// Roads built from broken content (tests/data/brokenrules/Resources/Prefabs/Roads): each fault is named
// with its file and JSON path, and nothing unbounded reaches the mesh or the physics world.
#include <gtest/gtest.h>

#include <string>

#include "Content/RoadBuilder.h"
#include "Route/WaypointCircuit.h"
#include "game_types.h"
#include "platform/engine.h"
#include "platform/log.h"
#include "platform/physics.h"
#include "platform/resources.h"

namespace content_test {
namespace {

// Each test gets its own headless engine on the broken content, so roads and log lines from one
// test cannot reach another.
class BrokenRoads : public ::testing::Test {
protected:
    BrokenRoads() {
        platform::EngineSettings settings;
        settings.assetsDir = Assets;
        settings.headless = true;
        settings.types = gametest::GameTypes();
        engine = std::make_unique<platform::Engine>(settings);
    }
    /// A copy of the road template `name`, with its first physics step taken.
    platform::SceneObject& Build(const std::string& name) {
        platform::SceneObject& copy = platform::Instantiate(
            engine->Resources().LoadTemplate("Prefabs/Roads/" + name), engine->GetScene());
        engine->RunFrame();
        return copy;
    }
    // Spells the path the way the engine's messages do, since the log checks compare it as text.
    // LoadTemplate takes the same name without the assets directory, "Resources" and ".json".
    static std::string File(const std::string& name) {
        return Assets + "/Resources/Prefabs/Roads/" + name + ".json";
    }
    // Needs a copy whose child "Road" carries a RoadBuilder. That child exists even when no road
    // is built, so it says nothing about success; HasSurface does.
    static Content::RoadBuilder& Road(platform::SceneObject& copy) {
        return *copy.GetTransform().Find("Road")->Object().GetComponent<Content::RoadBuilder>();
    }
    static bool HasSurface(platform::SceneObject& copy) {
        return copy.GetTransform().Find("Road/Surface") != nullptr;
    }

    inline static const std::string Assets = std::string(HOLDRACE_TEST_DATA) + "/brokenrules";
    std::unique_ptr<platform::Engine> engine;
};

// The two cases break the limit differently: FarLoop by its length, 4 x 80 km = 320000 m, and
// FarAway by world position, which shows only once the parents' offsets are added. Both must fail
// twice over, first in the circuit and then in the builder that refers to it.
TEST_F(BrokenRoads, ARouteBeyond100KmIsNotUsedAndBuildsNoRoad) {
    struct Case {
        std::string road, fault;
    } cases[] = {
        {"FarLoop", "is 320000 m long"},                              // a square of 80 km sides
        {"FarAway", "has a waypoint beyond 100000 m of the origin"},  // 110 km out through its parents
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.road);
        // The capture starts before Build because the messages are logged while the copy is
        // created, and a new one for each case starts the counts from zero.
        platform::log::Capture log;
        platform::SceneObject& copy = Build(c.road);
        EXPECT_FALSE(copy.GetTransform()
                         .Find("Waypoints")
                         ->Object()
                         .GetComponent<Route::WaypointCircuit>()
                         ->IsValid());
        EXPECT_EQ(log.Count("[WaypointCircuit::OnCreated] " + File(c.road) +
                            ": /children/0/components/0: circuit \"Lane1\" on 'Waypoints' " + c.fault +
                            "; a route stays within 100000 m, so this one is not used"),
                  1);
        // The path ends in the builder's own "circuit" field, so the log names the reference to
        // the refused route as well as the route itself.
        EXPECT_EQ(
            log.Count("[RoadBuilder::OnCreated] " + File(c.road) +
                      ": /children/1/components/0/circuit: 'Road' has no usable circuit; no road is built"),
            1);
        EXPECT_FALSE(HasSurface(copy));
    }
}

// A spacing that is too fine is coarsened, not refused: 72000 m / 0.2 m would be 360000 sections,
// and with 20000 the built spacing becomes 72000 / 20000 = 3.6 m.
TEST_F(BrokenRoads, AFineSpacingOnALongLoopIsCappedAndTheRoadStillCarriesRays) {
    platform::log::Capture log;
    platform::SceneObject& copy = Build("FineLoop");
    EXPECT_EQ(log.Count("[RoadBuilder::OnCreated] " + File("FineLoop") +
                        ": /children/1/components/0/sampleSpacing: the 72000 m loop would take 360000 "
                        "cross-sections of 0.2 m; it is built with 20000"),
              1);
    EXPECT_FLOAT_EQ(Road(copy).BuiltSpacing(), 72000.0f / Content::RoadBuilder::MaxSections);
    ASSERT_TRUE(HasSurface(copy));
    // Straight down onto the middle of the first side, and onto a corner.
    for (platform::Vector3 at : {platform::Vector3{0, 10, -9000}, platform::Vector3{9000, 10, 9000}}) {
        // The ray starts at height 10 and is 20 m long, so it reaches down to -10 and crosses the
        // road's level at 0 halfway. The loop is a square with 18 km sides, which puts its corners
        // at 9000 m on each axis.
        platform::RaycastHit hit;
        EXPECT_TRUE(engine->Physics().Raycast(at, {0, -1, 0}, 20, hit)) << at.x << ", " << at.z;
        EXPECT_NEAR(hit.point.y, 0, 1e-2f);
    }
}

// A width of zero is refused outright, unlike the fine spacing above, which is adjusted. The lower
// limit is exclusive and the upper one inclusive.
TEST_F(BrokenRoads, ASizeOutsideItsRangeIsNamedWithItsPathAndBuildsNoRoad) {
    platform::log::Capture log;
    platform::SceneObject& copy = Build("FlatRoad");
    EXPECT_EQ(
        log.Count("[RoadBuilder::OnCreated] " + File("FlatRoad") +
                  ": /children/1/components/0/roadWidth: 0 m must be above 0 m and at most 1000 m; no road "
                  "is built"),
        1);
    EXPECT_FALSE(HasSurface(copy));
}

}  // namespace
}  // namespace content_test
