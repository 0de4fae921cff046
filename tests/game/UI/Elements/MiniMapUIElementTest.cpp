// The mini-map: a slider per car following its share of the route; the rivals the level leaves out have
// no dot; a template with more sliders than the scene has cars, or without its sliders, costs one error.
#include "UI/Elements/MiniMapUIElement.h"

#include <gtest/gtest.h>

#include <functional>
#include <ostream>
#include <string>

#include "GameAgentsHolder.h"
#include "HudFixture.h"
#include "Route/WaypointProgressTracker.h"

namespace hud_test {
namespace {

using UI::Elements::MiniMapUIElement;

int MiniMapErrors(const platform::log::Capture& log) {
    int n = 0;
    for (const std::string& line : log.Texts(platform::LogLevel::Error))
        n += line.rfind("[MiniMapUIElement]", 0) == 0;
    return n;
}

class MiniMap : public HudTest {
protected:
    void SetUp() override {
        HudTest::SetUp();
        agents = Scene().FindObjectOfType<GameAgentsHolder>();
        ASSERT_NE(agents, nullptr);
        ASSERT_EQ(agents->enemyControls.size(), 4u) << "the scene's rivals";
    }
    platform::ui::Slider& EnemySlider(MiniMapUIElement& map, size_t i) { return *map.enemyProgress.at(i); }
    GameAgentsHolder* agents = nullptr;
};

TEST_F(MiniMap, AtRaceStartTheRivalsTheLevelLeavesOutLoseTheirDotButTheirSlidersStillFollowThem) {
    MiniMapUIElement& map = CreateReady<MiniMapUIElement>();
    ASSERT_EQ(map.enemyProgress.size(), 4u);
    StartRace();
    int shown = 0, hidden = 0;
    for (size_t i = 0; i < 4; ++i) {
        const bool active = agents->enemyControls[i]->Object().ActiveSelf();
        EXPECT_EQ(EnemySlider(map, i).Object().ActiveSelf(), active) << "rival " << i;
        (active ? shown : hidden) += 1;
    }
    ASSERT_GT(shown, 0);
    ASSERT_GT(hidden, 0) << "the first level races fewer rivals than the scene has";

    Seconds(3);  // the rivals set off 1 s after the start
    EnemyControl& racing = *agents->enemyControls[0];
    ASSERT_GT(racing.TrackProgressNormalized(), 0.01f);
    // the map reads the cars once per frame, wherever it stands in the frame among them
    const float oneFrame = 0.002f;
    EXPECT_NEAR(EnemySlider(map, 0).value, racing.TrackProgressNormalized(), oneFrame);
    EXPECT_NEAR(map.playerProgress->value, agents->playerControl->TrackProgressNormalized(), oneFrame);

    EnemyControl& leftOut = *agents->enemyControls[3];
    ASSERT_FALSE(leftOut.Object().ActiveSelf());
    leftOut.tracker->progressDistance = 250;  // a car that is out of the race does not move on its own
    ASSERT_GT(leftOut.TrackProgressNormalized(), 0.0f);
    Frames(1);
    EXPECT_FLOAT_EQ(EnemySlider(map, 3).value, leftOut.TrackProgressNormalized());
    EXPECT_FALSE(EnemySlider(map, 3).Object().ActiveSelf());
    EXPECT_EQ(MiniMapErrors(log), 0);
}

TEST_F(MiniMap, UnsetSlidersAreReportedOnceAndSkipped) {
    MiniMapUIElement& map = Create<MiniMapUIElement>();
    map.playerProgress = nullptr;
    map.enemyProgress[1] = nullptr;
    Frames(1);
    StartRace();
    Seconds(2);
    Game().GameOver();
    StartRace();
    Seconds(2);
    EXPECT_EQ(log.Count("[MiniMapUIElement] playerProgress is not set in the template; it is skipped"), 1);
    EXPECT_EQ(log.Count("[MiniMapUIElement] enemyProgress[1] is not set in the template; it is skipped"), 1);
    EXPECT_EQ(MiniMapErrors(log), 2);
    EXPECT_NEAR(EnemySlider(map, 0).value, agents->enemyControls[0]->TrackProgressNormalized(), 0.002f)
        << "the other sliders go on";
}

/// A scene whose agents do not match the template: the sliders without a car stay hidden, and that is
/// one error for the whole life of the map, not one per frame or per race.
struct MissingAgents {
    const char* name;
    std::function<void(platform::Scene&, GameAgentsHolder&)> apply;
    bool playerShown;
    size_t enemiesListed;
};

void PrintTo(const MissingAgents& scene, std::ostream* out) {
    *out << scene.name;
}

class MiniMapMissingAgents : public MiniMap, public ::testing::WithParamInterface<MissingAgents> {};

TEST_P(MiniMapMissingAgents, SlidersWithoutACarStayHiddenWithOneError) {
    GetParam().apply(Scene(), *agents);
    Frames(1);
    MiniMapUIElement& map = CreateReady<MiniMapUIElement>();
    for (int race = 0; race < 2; ++race) {
        StartRace();
        Seconds(2);
        EXPECT_EQ(map.playerProgress->Object().ActiveSelf(), GetParam().playerShown) << "race " << race;
        for (size_t i = GetParam().enemiesListed; i < 4; ++i)
            EXPECT_FALSE(EnemySlider(map, i).Object().ActiveSelf()) << "slider " << i << ", race " << race;
        Game().GameOver();
        Seconds(1);
    }
    EXPECT_EQ(MiniMapErrors(log), 1) << testing::PrintToString(log.Texts(platform::LogLevel::Error));
}

INSTANTIATE_TEST_SUITE_P(
    Scenes, MiniMapMissingAgents,
    ::testing::Values(
        MissingAgents{"TwoRivalsListed",
                      [](platform::Scene&, GameAgentsHolder& h) { h.enemyControls.resize(2); }, true, 2},
        MissingAgents{"NoPlayer", [](platform::Scene&, GameAgentsHolder& h) { h.playerControl.Reset(); },
                      false, 4},
        MissingAgents{"NoHolder", [](platform::Scene& s, GameAgentsHolder& h) { s.Destroy(h.Object()); },
                      false, 0}),
    [](const ::testing::TestParamInfo<MissingAgents>& info) { return std::string(info.param.name); });

}  // namespace
}  // namespace hud_test
