// The race's input area: holding anywhere below the top strip drives (the "Jump" axis), the strip itself
// is left to the buttons there.
#include "UI/Elements/PlayerInputUIElement.h"

#include <gtest/gtest.h>

#include "HudFixture.h"

namespace hud_test {
namespace {

using platform::ui::PointerInput;
using UI::Elements::PlayerInputUIElement;

TEST_F(HudTest, HoldingAnywhereBelowTheTopStripDrivesAndTheStripItselfDoesNot) {
    StartRace();
    CreateReady<PlayerInputUIElement>();
    Frames(1);  // laid out
    struct Press {
        const char* where;
        float unitsFromTop;  // canvas units, 1080 wide
        bool drives;
    };
    const Press presses[] = {
        {"in the top strip", 200, false},
        {"just below it", 300, true},
        {"on the hint", 1920 - 150 - 90 - 32, true},
        {"just above the banner's strip", 1920 - 160, true},
        {"on the banner's strip", 1880, false},
    };
    const float pixelsPerUnit = engine->Settings().windowWidth / 1080.0f;
    for (const Press& press : presses) {
        const float x = 540 * pixelsPerUnit, y = press.unitsFromTop * pixelsPerUnit;
        engine->UI().InjectPointer({PointerInput::Kind::Down, 1, x, y});
        EXPECT_EQ(engine->GetInput().GetAxis("Jump"), press.drives ? 1.0f : 0.0f) << press.where;
        engine->UI().InjectPointer({PointerInput::Kind::Up, 1, x, y});
        EXPECT_EQ(engine->GetInput().GetAxis("Jump"), 0.0f) << press.where << ", let go";
    }
}

}  // namespace
}  // namespace hud_test
