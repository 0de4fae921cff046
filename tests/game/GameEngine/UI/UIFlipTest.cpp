/*
 * Checks that the flip component mirrors a graphic's vertices about the pivot and that each axis
 * can be switched by itself. It takes the vertices unflipped, with both flags and with one, and
 * compares them index by index.
 */
#include <gtest/gtest.h>

#include <vector>

#include "GameEngine/UI/Extentions/UIFlip.h"
#include "UIFixture.h"
#include "platform/ui.h"

namespace ui_test {
namespace {

using GameEngine::UI::Extentions::UIFlip;

// The vertices as the last layout built them (a headless frame lays out only when asked).
std::vector<platform::Vector3> Positions(platform::Engine& engine, const platform::ui::Graphic& g) {
    engine.UI().EnsureLayout();
    // Copied out, because the next layout rebuilds the graphic's own vertices and the unflipped
    // set is needed for comparison.
    std::vector<platform::Vector3> out;
    for (const auto& v : g.Vertices().Vertices()) out.push_back(v.position);
    return out;
}

TEST_F(UITest, FlippingMirrorsAGraphicAboutItsPivotAndClearingAFlagRestoresThatAxis) {
    auto* element = Factory().Create<FlippedElement>(UILayer::Foreground, UIIndex::End);
    ASSERT_NE(element, nullptr);
    auto* image = element->Object().GetComponent<platform::ui::Image>();
    auto* flip = element->Object().GetComponent<UIFlip>();
    Frames(1);
    const auto plain = Positions(*engine, *image);
    ASSERT_FALSE(plain.empty());
    // The pivot is the lower-left corner: the 100×50 rectangle lies in x 0…100, y 0…50.
    for (const auto& p : plain) {
        EXPECT_GE(p.x, 0);
        EXPECT_GE(p.y, 0);
    }

    flip->horizontal(true);
    flip->vertical(true);
    Frames(1);
    auto both = Positions(*engine, *image);
    // Stops here if the counts differ, since the loop indexes both lists.
    ASSERT_EQ(both.size(), plain.size());
    for (size_t i = 0; i < plain.size(); ++i) {
        // With the pivot at 0, mirroring is a change of sign: a corner at (100, 50) moves to
        // (-100, -50).
        EXPECT_FLOAT_EQ(both[i].x, -plain[i].x);
        EXPECT_FLOAT_EQ(both[i].y, -plain[i].y);
        EXPECT_EQ(both[i].z, 0);
    }

    // The result must come from the original vertices, not from those already flipped, so y
    // returns to its plain value while x stays mirrored.
    flip->vertical(false);
    Frames(1);
    auto horizontalOnly = Positions(*engine, *image);
    for (size_t i = 0; i < plain.size(); ++i) {
        EXPECT_FLOAT_EQ(horizontalOnly[i].x, -plain[i].x);
        EXPECT_FLOAT_EQ(horizontalOnly[i].y, plain[i].y);
    }
}

}  // namespace
}  // namespace ui_test
