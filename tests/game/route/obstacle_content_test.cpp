// The shipped obstacles keep their promise: their pass areas report the road clear only while the deadly
// part is off the road, and the road is clear often and long enough for a car to get through.
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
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
    EXPECT_EQ(unsafeFrames, 0) << "reported clear while the deadly part is over the road";
    EXPECT_GT(blockedFrames, 0) << "the obstacle never reaches the road";
    EXPECT_GE(clearFrames * dt, 0.35f * seconds) << "clear too rarely";
    EXPECT_GE(longestWindow, 1.2f) << "open windows too short for a car from the stop area";
}

INSTANTIATE_TEST_SUITE_P(Shipped, ObstacleContent,
                         testing::Values("SlidingWall", "SlidingWallFast", "RisingGate", "RisingGateFast",
                                         "SwingingHammer", "SwingingHammerFast", "RotatingBar", "RotatingBarFast"));
