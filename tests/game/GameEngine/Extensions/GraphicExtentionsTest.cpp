/*
 * Checks that ChangeAlpha changes the alpha of an object's color member, keeps the other three
 * channels and returns a reference to that same object, not a copy.
 */
#include <gtest/gtest.h>

#include "GameEngine/Extensions/GraphicExtentions.h"
#include "platform/math.h"

namespace {

using GameEngine::Extensions::GraphicExtentions;

TEST(GraphicExtentions, ChangeAlphaKeepsTheColour) {
    struct Image {
        platform::Color color = platform::Color::White();
    } image;
    Image& same = GraphicExtentions::ChangeAlpha(image, 0.5f);
    EXPECT_EQ(&same, &image);
    EXPECT_EQ(image.color.r, 1.0f);
    EXPECT_EQ(image.color.g, 1.0f);
    EXPECT_EQ(image.color.b, 1.0f);
    EXPECT_EQ(image.color.a, 0.5f);
}

}  // namespace
