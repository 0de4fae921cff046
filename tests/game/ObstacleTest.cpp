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
#include <vector>

#include "Obstacle.h"
#include "platform/engine.h"
#include "platform/log.h"
#include "platform/physics.h"
#include "platform/resources.h"
#include "platform/tween.h"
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

// Each build of an obstacle sets its parts going from one random time of their cycle, so a level built
// again meets its cars in another phase.
TEST(Obstacle, EachBuildStartsAllItsAnimationsAtOneRandomTimeWithinItsRandomStartTime) {
    platform::EngineSettings settings = route_test::HeadlessSettings();
    settings.assetsDir = HOLDRACE_TEST_ASSETS;
    platform::Engine engine(settings);
    platform::TemplateRef templ = engine.Resources().LoadTemplate("Prefabs/Obstacles/SwingingHammer");
    ASSERT_TRUE(templ);
    std::vector<float> starts;
    for (int build = 0; build < 6; ++build) {
        platform::SceneObject& root = platform::Instantiate(templ, engine.GetScene());
        auto* obstacle = root.GetComponent<Obstacle>();
        ASSERT_NE(obstacle, nullptr);
        ASSERT_GT(obstacle->randomStartTime, 0) << "the shipped obstacles start at a random time";
        auto animations = root.GetComponentsInChildren<platform::TweenAnimation>();
        ASSERT_FALSE(animations.empty());
        for (const platform::TweenAnimation* animation : animations) {
            EXPECT_GE(animation->startTime, 0);
            EXPECT_LT(animation->startTime, obstacle->randomStartTime);
            EXPECT_EQ(animation->startTime, animations.front()->startTime) << "its parts move together";
        }
        starts.push_back(animations.front()->startTime);
    }
    const auto [first, last] = std::minmax_element(starts.begin(), starts.end());
    EXPECT_GT(*last - *first, 0.5f) << "each build in another phase";
}

// The same inside a level, whose obstacles are nested templates: two builds of a level show their moving
// parts in other poses after the same time.
TEST(Obstacle, TwoBuildsOfALevelShowTheirObstaclesInOtherPhases) {
    platform::EngineSettings settings = route_test::HeadlessSettings();
    settings.assetsDir = HOLDRACE_TEST_ASSETS;
    platform::Engine engine(settings);
    platform::TemplateRef templ = engine.Resources().LoadTemplate("Prefabs/Levels/Level3");
    ASSERT_TRUE(templ);
    platform::SceneObject& a = platform::Instantiate(templ, engine.GetScene());
    platform::SceneObject& b = platform::Instantiate(templ, engine.GetScene());
    engine.RunFrame();
    auto parts = [](platform::SceneObject& level) {
        std::vector<platform::Transform*> out;
        for (platform::TweenAnimation* animation : level.GetComponentsInChildren<platform::TweenAnimation>())
            out.push_back(&animation->GetTransform());
        return out;
    };
    const auto first = parts(a), second = parts(b);
    ASSERT_EQ(first.size(), second.size());
    ASSERT_GE(first.size(), 3u);
    int apart = 0;
    for (size_t i = 0; i < first.size(); ++i)
        apart += platform::Vector3::Distance(first[i]->LocalPosition(), second[i]->LocalPosition()) > 0.05f ||
                 platform::Quaternion::Angle(first[i]->LocalRotation(), second[i]->LocalRotation()) > 2.0f;
    EXPECT_GE(apart, static_cast<int>(first.size()) - 1)
        << "every obstacle in its own phase, bar a chance match";
}

TEST(Obstacle, WithoutARandomStartTimeItStartsAtOnceAndABadOneIsReportedAndCountsAsNone) {
    platform::Engine engine(route_test::HeadlessSettings());
    for (float range : {0.0f, -2.0f, std::nanf("")}) {
        SCOPED_TRACE(range);
        platform::log::Capture capture;
        platform::SceneObject& root = engine.GetScene().CreateObject("Gate");
        root.SetActive(false);
        Obstacle& obstacle = root.AddComponent<Obstacle>();
        obstacle.randomStartTime = range;
        platform::SceneObject& part = engine.GetScene().CreateObject("Part", &root.GetTransform());
        platform::TweenAnimationSettings slide;
        slide.endValue = {4, 0, 0};
        slide.loops = -1;
        platform::TweenAnimation& animation = part.AddComponent<platform::TweenAnimation>(slide);
        root.SetActive(true);
        EXPECT_EQ(animation.startTime, 0);
        EXPECT_EQ(obstacle.randomStartTime, 0);
        EXPECT_EQ(capture.CountContaining("randomStartTime"), range == 0 ? 0 : 1);
    }
}
