// One part of the progress strip given a value outside its states.
#include <gtest/gtest.h>

#include <stdexcept>
#include <string>

#include "PanelsFixture.h"
#include "UI/Elements/LevelPartUIElement.h"
#include "platform/resources.h"
#include "platform/ui.h"

namespace panels_test {
namespace {

using UI::Elements::LevelPartUIElement;

// Sets a part to a valid state, then to a value outside its states, and checks that the second
// call throws std::out_of_range with "state" in the message and leaves the first call's fill
// colour in place.
TEST_F(Panels, APartGivenAValueOutsideItsStatesThrowsOutOfRangeNamingTheState) {
    platform::TemplateRef templ =
        engine->Resources().LoadTemplate("Modules/UIModules/LevelPartUIElement/LevelPartUIElement");
    auto& part = *platform::Instantiate(templ, Scene()).GetComponent<LevelPartUIElement>();
    part.Init(LevelPartUIElement::State::Filled);
    try {
        part.Init(static_cast<LevelPartUIElement::State>(3));
        // FAIL() returns from the test, so the colour check below runs only after the exception
        // was caught.
        FAIL() << "no error";
    } catch (const std::out_of_range& e) {
        EXPECT_NE(std::string(e.what()).find("state"), std::string::npos) << e.what();
    }
    EXPECT_EQ(part.fill->color, part.fillColor) << "the part keeps its look";
}

}  // namespace
}  // namespace panels_test
