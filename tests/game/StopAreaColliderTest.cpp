// Stop areas: the rivals they hold until the pass area reports the road clear, in a small scene and on
// every shipped level.
#include <gtest/gtest.h>

#include <cstdio>
#include <cstdlib>
#include <string>
#include <vector>

#include "DeathCollider.h"
#include "Obstacle.h"
#include "PassArea.h"
#include "Route/CarAIControl.h"
#include "Route/WaypointCircuit.h"
#include "Route/WaypointProgressTracker.h"
#include "StopAreaCollider.h"
#include "ZonesFixture.h"
#include "platform/engine.h"
#include "platform/physics.h"
#include "platform/resources.h"
#include "route_fixture.h"

namespace rules_test {
namespace {

TEST_F(Zones, AStopAreaHoldsARivalUntilThePassAreaReportsTheRoadClearAndNeverHoldsThePlayer) {
    Obstacle& obstacle = Scene().CreateObject("Wall").AddComponent<Obstacle>();
    AddZone<PassArea>(
        "PassArea", {50, 0, 30}, {4, 4, 4}, [&](PassArea& a) { a.obstacle = &obstacle; }, 11);
    StopAreaCollider& stop = AddZone<StopAreaCollider>("StopArea", {0, 0, 30}, {14, 4, 4},
                                                       [&](StopAreaCollider& s) { s.obstacle = &obstacle; });
    // The wall's moving part, standing on the road (outside its pass area) for now.
    platform::SceneObject& part = Scene().CreateObject("WallPart");
    part.SetLayer(10);
    part.GetTransform().SetPosition({50, 0, 0});
    part.AddComponent<platform::BoxCollider>().size = {2, 2, 2};

    Game().StartGame();
    Seconds(1.1f);
    ASSERT_TRUE(Driving(*rival));
    player->carAiControl->driving = true;

    Hit(*rival, {-3, 0.5f, 30});
    Hit(*player, {3, 0.5f, 30});
    EXPECT_FALSE(Driving(*rival)) << "held while the wall blocks the road";
    EXPECT_TRUE(Driving(*player)) << "the player decides when to pass";
    EXPECT_FLOAT_EQ(rival->LastCheckPointPosition().y, 1.0f);
    EXPECT_FLOAT_EQ(player->LastCheckPointPosition().z, 30.0f);

    part.GetTransform().SetPosition({50, 0, 30});  // the wall slides into its resting place
    Frames(1);
    EXPECT_TRUE(obstacle.canBePassed.Get());
    EXPECT_TRUE(Driving(*rival)) << "released in the step the road became clear";
    EXPECT_TRUE(stop.WaitedToPassEnemies().empty());

    // Entering while the road is clear: a checkpoint, and no stop.
    rival->GetTransform().SetPosition({-3, 0.5f, 80});
    Frames(1);
    Hit(*rival, {-3, 0.5f, 30});
    EXPECT_TRUE(Driving(*rival));
    EXPECT_TRUE(stop.WaitedToPassEnemies().empty());
}

TEST_F(Zones, ARivalPutBackInsideAStopAreaWaitsForTheRoadRatherThanItsRestartDelay) {
    Obstacle& obstacle = Scene().CreateObject("Gate").AddComponent<Obstacle>();
    AddZone<StopAreaCollider>("StopArea", {0, 0, 30}, {14, 4, 4},
                              [&](StopAreaCollider& s) { s.obstacle = &obstacle; });
    Game().StartGame();
    Seconds(1.1f);
    Hit(*rival, {-3, 0.5f, 30});  // checkpoint, and held: the gate is closed
    ASSERT_FALSE(Driving(*rival));

    // Released too early by someone else, it drives on and dies at the gate.
    rival->carAiControl->driving = true;
    rival->GetTransform().SetPosition({-3, 0.5f, 60});
    Frames(1);
    Game().ResetAgent(*rival);
    Seconds(1.1f);
    ASSERT_FALSE(rival->WaitingReset());
    ASSERT_FLOAT_EQ(rival->GetTransform().Position().z, 30);
    Seconds(1.5f);
    EXPECT_FALSE(Driving(*rival)) << "back in the stop area, it waits for the gate";
    obstacle.canBePassed.Set(true);
    EXPECT_TRUE(Driving(*rival));
}

}  // namespace
}  // namespace rules_test

// A rival put back at a stop area after a hit always gets through. The obstacle is paused in the phase
// of the hit, so the rival is held there until the pass area reports the road clear, and drives off
// from a standstill at the stop area's centre; it must be past the obstacle before the deadly part
// comes back into its lane. Were it hit instead, it would be put back, held and released in the same
// phase again and again: a race that never ends once every car still racing is caught like that.

namespace {

// Counts the deadly parts of obstacles the car touched.
struct Touches : platform::Behaviour {
    int hits = 0;
    void OnZoneEnter(platform::Collider& other) override {
        const platform::SceneObject& o = other.Object();
        if (o.Layer() == 10 && o.GetComponent<DeathCollider>())
            ++hits;
    }
};

Route::WaypointCircuit* CircuitWithTag(platform::SceneObject& level, const std::string& tag) {
    platform::Transform* holder = level.GetTransform().Find("Waypoints");
    if (!holder)
        return nullptr;
    for (auto* c : holder->Object().GetComponents<Route::WaypointCircuit>())
        if (c->waypointTag == tag)
            return c;
    return nullptr;
}

// The route distance of `circuit` nearest to `p`.
float NearestDistance(Route::WaypointCircuit& circuit, platform::Vector3 p) {
    float best = 0, bestSq = 1e30f;
    for (float d = 0; d < circuit.Length; d += 0.25f) {
        float sq = (circuit.GetRoutePosition(d) - p).SqrMagnitude();
        if (sq < bestSq) {
            bestSq = sq;
            best = d;
        }
    }
    return best;
}

struct Rig {
    platform::Engine engine;
    platform::SceneObject* level = nullptr;
    platform::SceneObject* car = nullptr;
    platform::Rigidbody* body = nullptr;
    Route::WaypointProgressTracker* tracker = nullptr;
    Route::CarAIControl* ai = nullptr;
    Touches* touches = nullptr;

    explicit Rig(platform::EngineSettings settings) : engine(settings) {}

    // Runs frames until `done` holds or `seconds` pass; false when time ran out.
    template <class F>
    bool RunUntil(F&& done, float seconds) {
        for (int frame = 0; frame < static_cast<int>(seconds / 0.02f); ++frame) {
            engine.RunFrame();
            if (done())
                return true;
        }
        return false;
    }

    // Puts the car at rest at `position`, facing like `rotation`, `progress` metres along its lane.
    void Place(platform::Vector3 position, platform::Quaternion rotation, float progress) {
        car->GetTransform().SetPositionAndRotation(position, rotation);
        body->SetVelocity({});
        body->SetAngularVelocity({});
        tracker->SetTargetPosition(progress);
    }
};

// How late a released car may start and still be through in time.
constexpr double ReleaseSlack = 0.25;

class StopAreaRelease : public testing::TestWithParam<int> {};

}  // namespace

TEST_P(StopAreaRelease, AHeldRivalDrivesOffWhenItOpensAndIsPastBeforeItCloses) {
    platform::EngineSettings settings = route_test::HeadlessSettings();
    settings.assetsDir = HOLDRACE_TEST_ASSETS;
    Rig rig(settings);
    platform::Scene& scene = rig.engine.GetScene();
    platform::TemplateRef levelTemplate =
        rig.engine.Resources().LoadTemplate("Prefabs/Levels/Level" + std::to_string(GetParam()));
    ASSERT_TRUE(levelTemplate);
    rig.level = &platform::Instantiate(levelTemplate, scene);
    platform::TemplateRef carTemplate = rig.engine.Resources().LoadTemplate("Prefabs/Agents/RaceCar");
    ASSERT_TRUE(carTemplate);
    rig.car = &platform::Instantiate(carTemplate, scene);
    rig.car->SetLayer(8);
    rig.body = rig.car->GetComponent<platform::Rigidbody>();
    rig.tracker = rig.car->GetComponent<Route::WaypointProgressTracker>();
    rig.ai = rig.car->GetComponent<Route::CarAIControl>();
    ASSERT_TRUE(rig.body && rig.tracker && rig.ai);
    rig.touches = &rig.car->AddComponent<Touches>();
    platform::SceneObject& target = scene.CreateObject("target");
    rig.tracker->target = &target;
    rig.ai->SetTarget(target);
    rig.engine.RunFrame();

    std::vector<StopAreaCollider*> areas = rig.level->GetComponentsInChildren<StopAreaCollider>();
    ASSERT_GE(areas.size(), 3u);
    const bool report = std::getenv("HOLDRACE_RELEASE_REPORT") != nullptr;
    for (const char* lane : {"Lane0", "Lane2"}) {
        Route::WaypointCircuit* circuit = CircuitWithTag(*rig.level, lane);
        ASSERT_NE(circuit, nullptr);
        circuit->GetRoutePosition(0);
        rig.tracker->circuit = circuit;
        for (StopAreaCollider* area : areas) {
            Obstacle* obstacle = area->obstacle.Get();
            ASSERT_NE(obstacle, nullptr);
            auto* box = area->Object().GetComponent<platform::BoxCollider>();
            ASSERT_NE(box, nullptr);
            const std::string where = std::string(lane) + " at " + obstacle->Object().Name();
            SCOPED_TRACE(where);
            const float past = NearestDistance(*circuit, obstacle->GetTransform().Position()) + 8.0f;
            platform::Vector3 checkpoint = box->WorldCenter();
            checkpoint.y = 1.0f;
            const float start = NearestDistance(*circuit, checkpoint);

            // Put back at the stop area's centre, as after a hit, the car waits for the road to be
            // reported clear and drives off `late` seconds after that. Whether it was hit.
            auto releasedLate = [&](double late) {
                rig.Place(checkpoint, area->GetTransform().Rotation(), start);
                rig.ai->driving = false;
                EXPECT_TRUE(rig.RunUntil([&] { return !obstacle->canBePassed.Get(); }, 8.0f))
                    << "never closes";
                EXPECT_TRUE(rig.RunUntil([&] { return obstacle->canBePassed.Get(); }, 8.0f)) << "never opens";
                rig.Place(checkpoint, area->GetTransform().Rotation(), start);  // it may have rolled a little
                double opened = rig.engine.GetTime().GameTime();
                rig.RunUntil([&] { return rig.engine.GetTime().GameTime() >= opened + late - 1e-6; }, 2.0f);
                rig.ai->driving = true;
                rig.touches->hits = 0;
                bool through = rig.RunUntil([&] { return rig.tracker->progressDistance > past; }, 8.0f);
                EXPECT_TRUE(through) << "stuck";
                return rig.touches->hits > 0;
            };
            // released at once, and a moment late (a rival's start varies a little with its wander)
            EXPECT_FALSE(releasedLate(0.0)) << "hit when released from the stop area's centre";
            EXPECT_FALSE(releasedLate(ReleaseSlack)) << "hit when released " << ReleaseSlack << " s late";
            if (report) {
                double late = 0;
                while (late < 2.0 && !releasedLate(late + 0.05)) late += 0.05;
                std::printf("Level%d %s: still through when released %.2f s late\n", GetParam(),
                            where.c_str(), late);
            }
        }
    }
}

INSTANTIATE_TEST_SUITE_P(AllLevels, StopAreaRelease, testing::Range(0, 6));
