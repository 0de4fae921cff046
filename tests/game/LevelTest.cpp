// Every level's route can be driven by the AI driver alone: a car on each lane laps the circuit on the
// generated road without falling off, at racing pace.
#include <gtest/gtest.h>

#include <algorithm>
#include <cstdlib>
#include <string>

#include "Route/CarAIControl.h"
#include "Route/WaypointCircuit.h"
#include "Route/WaypointProgressTracker.h"
#include "platform/engine.h"
#include "platform/physics.h"
#include "platform/resources.h"
#include "platform/vehicle.h"
#include "route_fixture.h"

namespace {

// One car's run. The pointers refer to objects owned by the scene and hold as long as the test's
// engine lives. A negative lapSeconds means the lap is not finished, and lowest starts so high
// that the first frame replaces it.
struct Driven {
    platform::SceneObject* car;
    Route::WaypointProgressTracker* tracker;
    Route::CarAIControl* ai;
    float lowest = 1e9f;
    double lapSeconds = -1;
};

// Looks for the circuit with this tag among the components of the level's "Waypoints" object,
// which carries one per lane. Returns null when the object or the tag is missing.
Route::WaypointCircuit* CircuitWithTag(platform::SceneObject& level, const std::string& tag) {
    platform::Transform* holder = level.GetTransform().Find("Waypoints");
    if (!holder)
        return nullptr;
    for (auto* c : holder->Object().GetComponents<Route::WaypointCircuit>())
        if (c->waypointTag == tag)
            return c;
    return nullptr;
}

// The parameter is the level's number, which becomes part of its template path.
class LevelLap : public testing::TestWithParam<int> {};

}  // namespace

// Builds one level with three cars, one per lane, and runs frames until each has lapped or the
// time allowed is used up. The cars share the road, so they also have to cope with each other.
TEST_P(LevelLap, EveryLaneIsDrivenAllTheWayRoundAtRacingPace) {
    platform::EngineSettings settings = route_test::HeadlessSettings();
    settings.assetsDir = HOLDRACE_TEST_ASSETS;
    platform::Engine engine(settings);
    platform::Scene& scene = engine.GetScene();

    platform::TemplateRef levelTemplate =
        engine.Resources().LoadTemplate("Prefabs/Levels/Level" + std::to_string(GetParam()));
    ASSERT_TRUE(levelTemplate);
    platform::SceneObject& level = platform::Instantiate(levelTemplate, scene);
    platform::TemplateRef carTemplate = engine.Resources().LoadTemplate("Prefabs/Agents/RaceCar");
    ASSERT_TRUE(carTemplate);

    // The middle lane at the player's place on the grid, the outer lanes where rivals start.
    struct Start {
        const char* lane;
        float x, z;
    } starts[] = {{"Lane1", 0, 12}, {"Lane0", -3, 4}, {"Lane2", 3, 4}};
    std::vector<Driven> cars;
    for (const Start& s : starts) {
        Route::WaypointCircuit* circuit = CircuitWithTag(level, s.lane);
        ASSERT_NE(circuit, nullptr) << s.lane;
        platform::SceneObject& car = platform::Instantiate(carTemplate, scene);
        car.SetLayer(8);
        car.GetTransform().SetPosition({s.x, 1, s.z});
        // Each car gets a target of its own, handed to both its tracker and its driver. They have
        // to share the same object, since it is the link between progress along the route and
        // steering.
        platform::SceneObject& target = scene.CreateObject(std::string(s.lane) + " target");
        auto* tracker = car.GetComponent<Route::WaypointProgressTracker>();
        auto* ai = car.GetComponent<Route::CarAIControl>();
        ASSERT_TRUE(tracker && ai);
        tracker->circuit = circuit;
        tracker->target = &target;
        ai->SetTarget(target);
        cars.push_back({&car, tracker, ai});
    }

    Route::WaypointCircuit* middle = CircuitWithTag(level, "Lane1");
    middle->GetRoutePosition(0);  // fills its length
    const float lapLength = middle->Length;
    // The frame limit assumes frames of 0.02 s: a 1000 m lap at 10 m/s takes 100 s, or about 5000
    // frames. The middle lane's length sets the limit for all three cars.
    const int maxFrames = static_cast<int>(lapLength / 10.0f / 0.02f);  // slower than 10 m/s fails
    for (int frame = 0; frame < maxFrames; ++frame) {
        engine.RunFrame();
        bool all = true;
        for (Driven& d : cars) {
            // Tracked every frame, so a car that drops and later recovers still fails.
            d.lowest = std::min(d.lowest, d.car->GetTransform().Position().y);
            // Each lane is measured against its own circuit's length. The check for a negative
            // value records the first finish only, so later frames do not overwrite the time.
            if (d.lapSeconds < 0 && d.tracker->progressDistance >= d.tracker->circuit->Length)
                d.lapSeconds = engine.GetTime().GameTime();
            all = all && d.lapSeconds >= 0;
        }
        // Ends the run early once all the cars have lapped; otherwise the loop stops at the limit
        // and the unfinished lanes keep -1.
        if (all)
            break;
    }
    for (size_t k = 0; k < cars.size(); ++k) {
        // Cars were added in the order of starts, so the same index gives the lane's name for
        // failure messages.
        SCOPED_TRACE(starts[k].lane);
        const Driven& d = cars[k];
        EXPECT_GT(d.lowest, 0.2f) << "the car left the road";
        EXPECT_GE(d.lapSeconds, 0) << "no lap; progress " << d.tracker->progressDistance << " of "
                                   << d.tracker->circuit->Length;
        // Optional figures for tuning routes, printed when the environment variable is set; they
        // do not affect the result.
        if (std::getenv("HOLDRACE_ROUTE_REPORT"))
            std::printf("Level%d %s: lap %.0f m in %.1f s (%.1f m/s), lowest %.2f m\n", GetParam(),
                        starts[k].lane, d.tracker->circuit->Length, d.lapSeconds,
                        d.tracker->circuit->Length / d.lapSeconds, d.lowest);
    }
}

// The end of the range is excluded, so this runs Level0 to Level5. A new level needs a higher end
// to be covered.
INSTANTIATE_TEST_SUITE_P(AllLevels, LevelLap, testing::Range(0, 6));
