// The level progress strip on the shipped content: level numbers and one part per rival of a level of
// three, on the start screen, after wins and after a loss.
#include <gtest/gtest.h>

#include <ostream>
#include <string>

#include "PanelsFixture.h"
#include "UI/Elements/LevelPartUIElement.h"
#include "UI/Elements/LevelProgressUIElement.h"
#include "platform/ui.h"

namespace panels_test {
namespace {

using UI::Elements::LevelPartUIElement;
using UI::Elements::LevelProgressUIElement;

/// The parts in order: 'E' empty, 'F' filled, '~' filling (fill colour, not yet full).
std::string Parts(const LevelProgressUIElement& strip) {
    std::string out;
    for (platform::Transform* child : strip.list->Children()) {
        const auto* part = child->Object().GetComponent<LevelPartUIElement>();
        const platform::ui::Image& fill = *part->fill;
        // The colour picks the letter and the amount matters only for the fill colour, so an empty
        // part reads 'E' even when its image is full. A part in neither colour becomes '?' and
        // fails the comparison.
        if (fill.color == part->emptyColor)
            out += 'E';
        else if (fill.color == part->fillColor)
            out += fill.fillAmount < 1 ? '~' : 'F';
        else
            out += '?';
    }
    return out;
}

// One history to play before the strip is created: first the wins, then the optional loss. The
// last three fields are the texts and part letters expected from it.
struct StripCase {
    const char* name;
    int wins;
    bool thenLose;
    LevelProgressUIElement::State state;
    const char* current;
    const char* next;
    const char* parts;
};
// GoogleTest finds this overload through the argument's namespace and prints the case name in
// failures instead of raw bytes.
void PrintTo(const StripCase& c, std::ostream* out) {
    *out << c.name;
}

class StripCases : public Panels, public ::testing::WithParamInterface<StripCase> {};

TEST_P(StripCases, ShowTheLevelAndOnePartPerRival) {
    const StripCase& c = GetParam();
    for (int i = 0; i < c.wins; ++i) WinRace();
    if (c.thenLose)
        LoseRace();
    // The expected strings have one letter per rival, so they hold only for a level of three. This
    // runs after the races, which also shows that the last win has not yet switched the current
    // level.
    ASSERT_EQ(CurrentLevel().TotalEnemyCount, 3);
    LevelProgressUIElement& strip = Create<LevelProgressUIElement>();
    strip.Init(c.state);
    // A created element becomes ready at the next frame, so the texts and parts are read after it.
    Frames(1);
    EXPECT_EQ(strip.currentLevelText->text, c.current);
    EXPECT_EQ(strip.nextLevelText->text, c.next);
    EXPECT_EQ(Parts(strip), c.parts);
    EXPECT_EQ(Errors(), std::vector<std::string>{});

    // Full here means fillAmount alone: empty parts reach 1 as well and differ from filled ones by
    // colour.
    Seconds(1.0f);
    for (platform::Transform* child : strip.list->Children())
        EXPECT_EQ(child->Object().GetComponent<LevelPartUIElement>()->fill->fillAmount, 1.0f)
            << "after a second every part is full";
}

// One win gives "~EE" in Complete, where the newest part is still filling, but "FEE" in Fail,
// where the same win is drawn as already full. Three wins give "FF~" by the same rule.
INSTANTIATE_TEST_SUITE_P(
    LevelOfThree, StripCases,
    ::testing::Values(
        StripCase{"StartScreen", 0, false, LevelProgressUIElement::State::Fail, "3", "4", "EEE"},
        StripCase{"FirstWin", 1, false, LevelProgressUIElement::State::Complete, "3", "4", "~EE"},
        StripCase{"LossWithTwoLeft", 1, true, LevelProgressUIElement::State::Fail, "3", "4", "FEE"},
        // the last win has raised the progress level to 4; the strip still shows the level just finished
        StripCase{"LastWin", 3, false, LevelProgressUIElement::State::Complete, "3", "4", "FF~"}),
    [](const auto& info) { return std::string(info.param.name); });

TEST_F(Panels, AFillingPartFillsUpOverOneSecond) {
    WinRace();
    LevelProgressUIElement& strip = Create<LevelProgressUIElement>();
    strip.Init(LevelProgressUIElement::State::Complete);
    Frames(1);
    const platform::ui::Image& fill =
        *strip.list->GetChild(0)->Object().GetComponent<LevelPartUIElement>()->fill;
    // The waits add up to 0.5 s, 0.96 s and 1 s, so the last two checks close in on the end of the
    // fill from both sides.
    Seconds(0.5f);
    EXPECT_GT(fill.fillAmount, 0.0f);
    EXPECT_LT(fill.fillAmount, 1.0f);
    Seconds(0.46f);
    EXPECT_LT(fill.fillAmount, 1.0f) << "not before the second is over";
    Seconds(0.04f);
    EXPECT_EQ(fill.fillAmount, 1.0f);
}

TEST_F(Panels, AStripWithoutACurrentLevelLogsAndBuildsNothing) {
    // The level has to be cleared before the strip exists. The test makes no Init call of its own,
    // so the error naming Init comes from the strip starting itself.
    Manager<Managers::LevelManager>().CurrentLevel.Set({}, true);
    LevelProgressUIElement& strip = Create<LevelProgressUIElement>();
    Frames(1);
    EXPECT_EQ(strip.list->ChildCount(), 0);
    EXPECT_EQ(strip.currentLevelText->text, "");
    EXPECT_EQ(
        Errors(),
        std::vector<std::string>{
            "[LevelProgressUIElement::Init] LevelProgressUIElement: there is no current level to show"});
}

}  // namespace
}  // namespace panels_test
