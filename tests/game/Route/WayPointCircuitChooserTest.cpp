/*
 * Checks how a car's chooser hands its tracker the circuit that carries the wanted tag. Levels are
 * instantiated from real templates and passed to OnLevelChanged by hand, so each test decides when
 * the change happens. The tag has to be set before that call or before ChooseTracker, since the
 * search uses the tag as it stands then.
 */
#include <gtest/gtest.h>

#include <string>

#include "Level.h"
#include "Route/WayPointCircuitChooser.h"
#include "Route/WaypointCircuit.h"
#include "Route/WaypointProgressTracker.h"
#include "platform/log.h"
#include "platform/resources.h"
#include "route_fixture.h"

namespace {

// A car with a tracker and a chooser next to a real level built from the practice template.
struct ChooserRig {
    // Loading level templates needs the test assets folder, which is set before the engine is
    // constructed.
    platform::Engine engine{[] {
        platform::EngineSettings s = route_test::HeadlessSettings();
        s.assetsDir = HOLDRACE_TEST_ASSETS;
        return s;
    }()};
    platform::SceneObject& car = engine.GetScene().CreateObject("Car");
    Route::WaypointProgressTracker& tracker = car.AddComponent<Route::WaypointProgressTracker>();
    Route::WayPointCircuitChooser& chooser = car.AddComponent<Route::WayPointCircuitChooser>();

    ChooserRig() { chooser.tracker = &tracker; }
    Level& MakeLevel(const char* path = "Prefabs/Levels/Level0") {
        platform::SceneObject& level =
            platform::Instantiate(engine.Resources().LoadTemplate(path), engine.GetScene());
        return *level.GetComponent<Level>();
    }
};

}  // namespace

TEST(WayPointCircuitChooser, GivesTheTrackerTheLiveLevelsCircuitWithItsTag) {
    for (const char* tag : {"Lane0", "Lane1", "Lane2"}) {
        SCOPED_TRACE(tag);
        ChooserRig rig;
        Level& level = rig.MakeLevel();
        rig.chooser.waypointTag = tag;
        rig.chooser.OnLevelChanged(&level);

        ASSERT_TRUE(rig.tracker.circuit);
        EXPECT_EQ(rig.tracker.circuit->waypointTag, tag);
        // The circuits for the three tags sit on the same holder object, so the object alone can't
        // tell them apart and the tag is checked as well.
        EXPECT_EQ(&rig.tracker.circuit->Object(), &level.waypointsHolder->Object());
        EXPECT_EQ(rig.chooser.level.Get(), &level.waypointsHolder->Object());
    }
}

TEST(WayPointCircuitChooser, ANewLevelReplacesTheCircuitOfTheOldOne) {
    ChooserRig rig;
    rig.chooser.waypointTag = "Lane2";
    Level& first = rig.MakeLevel("Prefabs/Levels/Level0");
    rig.chooser.OnLevelChanged(&first);
    Level& second = rig.MakeLevel("Prefabs/Levels/Level1");
    // The first level is still in the scene when the chooser runs, so it must search the level it
    // is given and not just any circuit with the tag.
    rig.engine.GetScene().Destroy(first.Object());
    rig.chooser.OnLevelChanged(&second);
    rig.engine.RunFrame();  // the old level goes at the end of the frame

    ASSERT_TRUE(rig.tracker.circuit);
    EXPECT_EQ(&rig.tracker.circuit->Object(), &second.waypointsHolder->Object());
    EXPECT_EQ(rig.tracker.circuit->waypointTag, "Lane2");
}

TEST(WayPointCircuitChooser, ATagNoCircuitCarriesLeavesTheTrackerWithoutACircuitAndSaysSo) {
    platform::log::Capture log;
    ChooserRig rig;
    Level& level = rig.MakeLevel();
    // A matching tag comes first, so the tracker has a circuit to lose when the second search
    // fails.
    rig.chooser.waypointTag = "Lane0";
    rig.chooser.OnLevelChanged(&level);
    rig.chooser.waypointTag = "lane0";  // tags match exactly, case included
    rig.chooser.ChooseTracker();

    EXPECT_FALSE(rig.tracker.circuit);
    EXPECT_EQ(log.CountContaining("finds no circuit tagged \"lane0\""), 1);
}
