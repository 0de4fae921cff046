// The shipped obstacles keep their promise: their pass areas report the road clear only while the deadly
// part is off the road, and the road is clear often and long enough for a car to get through.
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
#include "route_test_support.h"

namespace {

// Whether any part of a deadly box is where a car body can be: over the road (the obstacle stands at
// the origin facing +Z), below a roof height of 1.45 m, within 2 m along the road. Samples the box on a
// grid in its own axes, so tilted and turned parts are judged by their true shape.
bool BlocksTheRoad(const platform::BoxCollider& box) {
    const float halfRoad = 7.5f, roof = 1.45f, depth = 2.0f;
    const platform::Transform& t = box.GetTransform();
    const int n = 12;
    for (int i = 0; i <= n; ++i)
        for (int j = 0; j <= n; ++j)
            for (int k = 0; k <= n; ++k) {
                platform::Vector3 local = box.center + platform::Vector3{
                    box.size.x * (static_cast<float>(i) / n - 0.5f), box.size.y * (static_cast<float>(j) / n - 0.5f),
                    box.size.z * (static_cast<float>(k) / n - 0.5f)};
                platform::Vector3 p = t.TransformPoint(local);
                if (std::fabs(p.x) < halfRoad && p.y < roof && std::fabs(p.z) < depth) return true;
            }
    return false;
}

// The deadly box's points (sampled as above) in the obstacle's frame.
template <class F>
void ForEachPoint(const platform::BoxCollider& box, F&& f) {
    const platform::Transform& t = box.GetTransform();
    const int n = 12;
    for (int i = 0; i <= n; ++i)
        for (int j = 0; j <= n; ++j)
            for (int k = 0; k <= n; ++k)
                f(t.TransformPoint(box.center + platform::Vector3{
                    box.size.x * (static_cast<float>(i) / n - 0.5f), box.size.y * (static_cast<float>(j) / n - 0.5f),
                    box.size.z * (static_cast<float>(k) / n - 0.5f)}));
}

class ObstacleContent : public testing::TestWithParam<const char*> {};

}  // namespace

TEST_P(ObstacleContent, ReportsTheRoadClearOnlyWhenItIsAndOftenEnough) {
    platform::EngineSettings settings = route_test::HeadlessSettings();
    settings.assetsDir = HOLDRACE_TEST_ASSETS;
    platform::Engine engine(settings);
    platform::TemplateRef templ = engine.Resources().LoadTemplate(std::string("Prefabs/Obstacles/") + GetParam());
    ASSERT_TRUE(templ);
    platform::SceneObject& root = platform::Instantiate(templ, engine.GetScene());
    auto* obstacle = root.GetComponent<Obstacle>();
    ASSERT_NE(obstacle, nullptr);
    std::vector<platform::BoxCollider*> deadly;
    for (platform::BoxCollider* c : root.GetComponentsInChildren<platform::BoxCollider>())
        if (c->Object().Layer() == 10) deadly.push_back(c);
    ASSERT_FALSE(deadly.empty());

    const float dt = 0.02f;
    const int frames = static_cast<int>(12.0f / dt);
    int clearFrames = 0, unsafeFrames = 0, blockedFrames = 0;
    float window = 0, longestWindow = 0;
    for (int frame = 0; frame < frames; ++frame) {
        engine.RunFrame();
        if (frame < 5) continue;  // the pass area reports the resting part after the first steps
        bool blocked = std::any_of(deadly.begin(), deadly.end(),
                                   [](platform::BoxCollider* c) { return BlocksTheRoad(*c); });
        blockedFrames += blocked ? 1 : 0;
        if (obstacle->canBePassed.Get()) {
            ++clearFrames;
            unsafeFrames += blocked ? 1 : 0;
            window += dt;
            longestWindow = std::max(longestWindow, window);
        } else {
            window = 0;
        }
    }
    const float seconds = static_cast<float>(frames - 5) * dt;
    if (std::getenv("HOLDRACE_OBSTACLE_REPORT")) {
        // per lane (x = -3, 0, 3): share of time a car there could be hit; how far along the road
        // the part reaches while low over the road
        engine.RunFrame();
        int laneBlocked[3] = {0, 0, 0};
        float reach = 0;
        int n = 0, open = 0;
        float win = 0, minWin = 1e9f, maxWin = 0;
        bool wasOpen = obstacle->canBePassed.Get();
        for (int frame = 0; frame < frames; ++frame, ++n) {
            engine.RunFrame();
            bool lane[3] = {false, false, false};
            for (platform::BoxCollider* c : deadly)
                ForEachPoint(*c, [&](platform::Vector3 p) {
                    if (p.y >= 1.45f || std::fabs(p.x) >= 7.5f || std::fabs(p.z) > 8.0f) return;
                    reach = std::max(reach, std::fabs(p.z));
                    // where a car body is: 1.8 m wide, up to 1.05 m above the road
                    for (int l = 0; l < 3; ++l)
                        if (std::fabs(p.x - 3.0f * static_cast<float>(l - 1)) < 0.9f && p.y < 1.05f &&
                            std::fabs(p.z) < 1.0f)
                            lane[l] = true;
                });
            for (int l = 0; l < 3; ++l) laneBlocked[l] += lane[l];
            bool isOpen = obstacle->canBePassed.Get();
            open += isOpen;
            if (isOpen) win += dt;
            if (!isOpen && wasOpen && frame > 0) {
                minWin = std::min(minWin, win);
                maxWin = std::max(maxWin, win);
            }
            if (!isOpen) win = 0;
            wasOpen = isOpen;
        }
        std::printf("%-20s open %.0f%% windows %.2f-%.2f s, lanes blocked %.0f/%.0f/%.0f%%, reach %.1f m\n",
                    GetParam(), 100.0 * open / n, minWin, maxWin, 100.0 * laneBlocked[0] / n,
                    100.0 * laneBlocked[1] / n, 100.0 * laneBlocked[2] / n, reach);
    }
    EXPECT_EQ(unsafeFrames, 0) << "reported clear while the deadly part is over the road";
    EXPECT_GT(blockedFrames, 0) << "the obstacle never reaches the road";
    EXPECT_GE(clearFrames * dt, 0.35f * seconds) << "clear too rarely";
    EXPECT_GE(longestWindow, 1.2f) << "open windows too short for a car from the stop area";
}

INSTANTIATE_TEST_SUITE_P(Shipped, ObstacleContent,
                         testing::Values("SlidingWall", "SlidingWallFast", "RisingGate", "RisingGateFast",
                                         "SwingingHammer", "SwingingHammerFast", "RotatingBar", "RotatingBarFast"));
