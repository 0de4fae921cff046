// The summary panel after a race with 8 of the 11 points level 3 needs.
#include <gtest/gtest.h>

#include <functional>
#include <ostream>
#include <string>

#include "PanelsFixture.h"
#include "UI/Elements/EndGameInfoUIElement.h"
#include "platform/ui.h"

namespace panels_test {
namespace {

using UI::Elements::EndGameInfoUIElement;

// One way to end the race and the captions expected after it. The ending is a member pointer, so
// one test body can call either.
struct SummaryCase {
    const char* name;
    void (Managers::GameManager::*end)();
    const char* level;
    const char* progress;
    bool inProgressColour;
};
// GoogleTest finds this by argument-dependent lookup and prints the case name instead of the
// struct's bytes.
void PrintTo(const SummaryCase& c, std::ostream* out) {
    *out << c.name;
}

class Summary : public Panels, public ::testing::WithParamInterface<SummaryCase> {};

TEST_P(Summary, ShowsLevelProgressScoreAndBest) {
    const SummaryCase& c = GetParam();
    Game().StartGame();
    for (int i = 0; i < 8; ++i) Manager<Managers::ScoreManager>().AddScore();
    // Guards the percentage below: with another requirement, 8 points would not give 72 %.
    ASSERT_EQ(Manager<Managers::ProgressManager>().NeededScoreToComplete(), 11);
    (Game().*c.end)();
    // Made only after the ending call, so the panel has to read the state of a finished race
    // rather than follow the score as it grows.
    EndGameInfoUIElement& panel = Create<EndGameInfoUIElement>();
    Frames(1);
    EXPECT_EQ(panel.levelText->text, c.level);
    EXPECT_EQ(panel.progressText->text, c.progress);
    EXPECT_EQ(panel.progressText->color,
              c.inProgressColour ? panel.param.inProgressColor : panel.param.completeLevelColor);
    EXPECT_EQ(panel.scoreText->text, "8");
    EXPECT_EQ(panel.highscoreText->text, "8");
    EXPECT_EQ(Errors(), std::vector<std::string>{});
}

// The lambda turns the case name into the test's suffix, so names must be unique and free of
// spaces.
INSTANTIATE_TEST_SUITE_P(
    EightOfEleven, Summary,
    ::testing::Values(
        // 8 / 11 = 72.7 %: truncated, not rounded
        SummaryCase{"GameOver", &Managers::GameManager::GameOver, "LEVEL 3", "COMPLETED 72 %", true},
        SummaryCase{"LevelPass", &Managers::GameManager::LevelPass, "LEVEL 2", "PASSED", false}),
    [](const auto& info) { return std::string(info.param.name); });

}  // namespace
}  // namespace panels_test
