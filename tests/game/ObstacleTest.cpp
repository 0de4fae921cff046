// The shipped obstacles keep their promise: their pass areas report the road clear only while the deadly
// part is off the road, the road is clear often and long enough for a car to get through, the part
// stays close to the obstacle along the road (clear of its stop area), and it does shut the road
// often enough that a driver who never lets go is hit.
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <string>

#include "Obstacle.h"
#include "platform/engine.h"
#include "platform/physics.h"
#include "platform/resources.h"
#include "route_fixture.h"

namespace {

// Calls f with points through a deadly box on a grid in its own axes, in the obstacle's frame (the
// obstacle stands at the origin facing +Z), so tilted and turned parts are judged by their true shape.
template <class F>
void ForEachPoint(const platform::BoxCollider& box, F&& f) {
    const platform::Transform& t = box.GetTransform();
    const int n = 12;
    for (int i = 0; i <= n; ++i)
        for (int j = 0; j <= n; ++j)
            for (int k = 0; k <= n; ++k)
                f(t.TransformPoint(box.center +
                                   platform::Vector3{box.size.x * (static_cast<float>(i) / n - 0.5f),
                                                     box.size.y * (static_cast<float>(j) / n - 0.5f),
                                                     box.size.z * (static_cast<float>(k) / n - 0.5f)}));
}

// Where a car near the obstacle can be: over the road, below a roof height of 1.45 m, within 6 m of it
// along the road.
constexpr float HalfRoad = 7.5f, Roof = 1.45f, Near = 6.0f;
// The middle lane's car body: 1.8 m wide, up to 1.05 m above the road, at the obstacle.
constexpr float HalfCar = 0.9f, CarTop = 1.05f, CarDepth = 1.0f;
// The road may be reported clear only while no part is low over it anywhere this far along the road;
// parts low over the road stay within this distance of the obstacle.
constexpr float MostReach = 6.0f;

class ObstacleContent : public testing::TestWithParam<const char*> {};

}  // namespace

TEST_P(ObstacleContent, ReportsTheRoadClearOnlyWhenItIsAndOftenEnough) {
    platform::EngineSettings settings = route_test::HeadlessSettings();
    settings.assetsDir = HOLDRACE_TEST_ASSETS;
    platform::Engine engine(settings);
    platform::TemplateRef templ =
        engine.Resources().LoadTemplate(std::string("Prefabs/Obstacles/") + GetParam());
    ASSERT_TRUE(templ);
    platform::SceneObject& root = platform::Instantiate(templ, engine.GetScene());
    auto* obstacle = root.GetComponent<Obstacle>();
    ASSERT_NE(obstacle, nullptr);
    std::vector<platform::BoxCollider*> deadly;
    for (platform::BoxCollider* c : root.GetComponentsInChildren<platform::BoxCollider>())
        if (c->Object().Layer() == 10)
            deadly.push_back(c);
    ASSERT_FALSE(deadly.empty());

    const float dt = 0.02f;
    const int frames = static_cast<int>(12.0f / dt);
    int clearFrames = 0, unsafeFrames = 0, blockedFrames = 0, middleFrames = 0, counted = 0;
    float window = 0, longestWindow = 0, reach = 0;
    for (int frame = 0; frame < frames; ++frame) {
        engine.RunFrame();
        if (frame < 5)
            continue;  // the pass area reports the resting part after the first steps
        ++counted;
        bool blocked = false, middle = false;
        for (platform::BoxCollider* c : deadly)
            ForEachPoint(*c, [&](platform::Vector3 p) {
                if (std::fabs(p.x) >= HalfRoad || p.y >= Roof)
                    return;
                reach = std::max(reach, std::fabs(p.z));
                if (std::fabs(p.z) < Near)
                    blocked = true;
                if (std::fabs(p.x) < HalfCar && p.y < CarTop && std::fabs(p.z) < CarDepth)
                    middle = true;
            });
        blockedFrames += blocked ? 1 : 0;
        middleFrames += middle ? 1 : 0;
        if (obstacle->canBePassed.Get()) {
            ++clearFrames;
            unsafeFrames += blocked ? 1 : 0;
            window += dt;
            longestWindow = std::max(longestWindow, window);
        } else {
            window = 0;
        }
    }
    const float seconds = static_cast<float>(counted) * dt;
    if (std::getenv("HOLDRACE_OBSTACLE_REPORT"))
        std::printf("%-20s clear %.0f%%, longest window %.2f s, middle lane shut %.0f%%, reach %.1f m\n",
                    GetParam(), 100.0 * clearFrames / counted, longestWindow, 100.0 * middleFrames / counted,
                    reach);
    EXPECT_EQ(unsafeFrames, 0) << "reported clear while the deadly part is over the road";
    EXPECT_GT(blockedFrames, 0) << "the obstacle never reaches the road";
    EXPECT_GE(clearFrames * dt, 0.35f * seconds) << "clear too rarely";
    EXPECT_GE(longestWindow, 1.2f) << "open windows too short for a car from the stop area";
    EXPECT_LE(reach, MostReach) << "the deadly part sweeps too far along the road, towards its stop area";
    EXPECT_GE(middleFrames * dt, 0.08f * seconds) << "the middle lane is hardly ever shut";
}

INSTANTIATE_TEST_SUITE_P(Shipped, ObstacleContent,
                         testing::Values("SlidingWall", "SlidingWallFast", "RisingGate", "RisingGateFast",
                                         "SwingingHammer", "SwingingHammerFast", "RotatingBar",
                                         "RotatingBarFast"));
