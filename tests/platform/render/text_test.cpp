// Fonts, text layout and label facing (no renderer needed).
#include <gtest/gtest.h>

#include <cmath>

#include "platform/log.h"
#include "platform/scene.h"
#include "platform/text.h"

namespace platform {
namespace {

TEST(Utf8, DecodesCodePointsAndMarksMalformedBytes) {
    struct Case {
        const char* text;
        std::vector<int> expected;
    } cases[] = {
        {"Kai99", {'K', 'a', 'i', '9', '9'}},
        {"Lily\xC3\xA9", {'L', 'i', 'l', 'y', 0xE9}},
        {"\xE2\x82\xAC"
         "5",
         {0x20AC, '5'}},
        {"\xF0\x9F\x8F\x8E", {0x1F3CE}},
        {"a\xC3", {'a', 0xFFFD}},  // cut short
        {"\x80z", {0xFFFD, 'z'}},  // a continuation byte on its own
        {"\xE2(\xA1", {0xFFFD, '(', 0xFFFD}},
    };
    for (const Case& c : cases) EXPECT_EQ(DecodeUtf8(c.text), c.expected) << c.text;
}

TEST(Font, MissingFileIsAnErrorNotACrash) {
    log::Capture capture;
    EXPECT_EQ(Font::Load("/nonexistent/font.ttf"), nullptr);
    EXPECT_EQ(capture.CountContaining("cannot open font file /nonexistent/font.ttf"), 1);
    EXPECT_EQ(Font::Load("/etc/hostname"), nullptr);
    EXPECT_EQ(capture.CountContaining("is not a TrueType font"), 1);
}

class DefaultFont : public ::testing::Test {
protected:
    void SetUp() override {
        font_ = Font::Default();
        if (!font_)
            GTEST_SKIP() << "DejaVuSans-Bold is not installed";
    }
    std::shared_ptr<const Font> font_;
};

TEST_F(DefaultFont, MeasuresAndLaysOutLines) {
    const float w1 = font_->MeasureWidth("Nova", 20);
    EXPECT_GT(w1, 20.0f);
    EXPECT_NEAR(font_->MeasureWidth("Nova", 40), 2 * w1, 1.0f);
    EXPECT_FLOAT_EQ(font_->MeasureWidth("Nova\nNo", 20), w1);  // the widest line

    std::vector<float> widths;
    auto quads = font_->Layout("Ab\nC", 20, &widths);
    ASSERT_EQ(quads.size(), 3u);
    ASSERT_EQ(widths.size(), 2u);
    EXPECT_EQ(quads[2].line, 1);
    EXPECT_GT(quads[2].y0, quads[0].y0 + 15);  // the second line sits a line height lower
    EXPECT_LT(quads[0].x1, quads[1].x1);
    // A glyph the font lacks shows as '?', so it still takes room.
    EXPECT_FLOAT_EQ(font_->MeasureWidth("\xE4\xB8\xAD", 20), font_->MeasureWidth("?", 20));
}

TEST(TextLabel, FacesTheCameraOrKeepsItsOwnRotation) {
    Scene scene;
    auto& label = scene.CreateObject("Name").AddComponent<TextLabel>();
    label.GetTransform().SetEulerAngles({0, 30, 0});
    const Quaternion camera = Quaternion::Euler(10, 200, 0);
    // Facing the camera, the label plane is parallel to the screen and reads along the camera's right.
    Quaternion facing = label.DrawRotation(camera);
    EXPECT_NEAR(Quaternion::Angle(facing, camera), 0.0f, 1e-3f);
    EXPECT_NEAR(Vector3::Dot(facing * Vector3::Right(), camera * Vector3::Right()), 1.0f, 1e-5f);
    label.faceCamera = false;
    EXPECT_NEAR(Quaternion::Angle(label.DrawRotation(camera), Quaternion::Euler(0, 30, 0)), 0.0f, 1e-3f);
}

TEST(TextLabel, DrawnSizeKeepsTheLineHeightOnScreenWithinItsBounds) {
    Scene scene;
    auto& label = scene.CreateObject("Name").AddComponent<TextLabel>();
    label.size = 0.9f;
    const float tanHalf = std::tan(30 * Deg2Rad), height = 960;
    auto pixels = [&](float metres, float depth) { return metres / (2 * depth * tanHalf) * height; };
    struct Case {
        float min, max, depth, expectedPixels;  // expected < 0: the size itself, unscaled
    } cases[] = {
        {0, 0, 10, -1},     // no bounds
        {14, 0, 100, 14},   // far: grows to the smallest height
        {14, 0, 10, -1},    // tall enough already
        {0, 30, 3, 30},     // near: shrinks to the largest height
        {0, 30, 100, -1},   // small enough already
        {14, 30, 2, 30},    // both bounds, near
        {14, 30, 200, 14},  // both bounds, far
        {40, 30, 200, 30},  // bounds the wrong way round: the cap wins
        {14, 30, 0, -1},    // on the camera plane or behind it: nothing to measure
        {14, 30, -5, -1},
    };
    for (const Case& c : cases) {
        label.minScreenHeight = c.min;
        label.maxScreenHeight = c.max;
        float drawn = label.DrawnSize(c.depth, tanHalf, height);
        if (c.expectedPixels < 0)
            EXPECT_FLOAT_EQ(drawn, label.size) << c.min << "…" << c.max << " at " << c.depth << " m";
        else
            EXPECT_NEAR(pixels(drawn, c.depth), c.expectedPixels, 1e-3f)
                << c.min << "…" << c.max << " at " << c.depth << " m";
    }
}

TEST(TextLabel, FadesNearTheCameraAndInFrontOfTheObjectItKeepsBehind) {
    // The camera stands at the origin looking along +Z; depth is the label's z.
    Scene scene;
    auto& label = scene.CreateObject("Name").AddComponent<TextLabel>();
    SceneObject& player = scene.CreateObject("Player");
    player.GetTransform().SetPosition({2, 0, 8});  // off to the side: only the depth counts
    const Vector3 camera{0, 1, 0}, forward{0, 0, 1};
    struct Case {
        float hideNearerThan;
        bool keepBehind;
        float behindMargin, fadeDistance, depth, shown;
    } cases[] = {
        {0, false, 0, 1, 0.5f, 1},  // no rule: always drawn in full
        {4, false, 0, 2, 3, 0},      {4, false, 0, 2, 4, 0},
        {4, false, 0, 2, 5, 0.5f},   {4, false, 0, 2, 6, 1},
        {4, false, 0, 0, 4.01f, 1},  // a fade distance of 0 cuts
        {0, true, 2, 2, 5, 0},       {0, true, 2, 2, 10, 0},
        {0, true, 2, 2, 11, 0.5f},   {0, true, 2, 2, 12, 1},
        {0, true, 0, 1, 8.5f, 0.5f}, {9, true, 2, 2, 10.5f, 0.75f * 0.25f},  // both rules: the product
    };
    for (const Case& c : cases) {
        label.hideNearerThan = c.hideNearerThan;
        label.keepBehind = c.keepBehind ? Handle<SceneObject>(&player) : Handle<SceneObject>();
        label.behindMargin = c.behindMargin;
        label.fadeDistance = c.fadeDistance;
        label.GetTransform().SetPosition({-1, 2, c.depth});
        EXPECT_NEAR(label.Visibility(camera, forward), c.shown, 1e-5f)
            << "near " << c.hideNearerThan << ", behind " << c.keepBehind << " +" << c.behindMargin
            << ", fade " << c.fadeDistance << ", depth " << c.depth;
    }
    // The object kept behind is gone: that rule no longer applies.
    label.hideNearerThan = 0;
    label.keepBehind = Handle<SceneObject>(&player);
    label.GetTransform().SetPosition({0, 0, 3});
    EXPECT_EQ(label.Visibility(camera, forward), 0.0f);
    scene.Destroy(player);
    scene.FlushDestroyed();
    EXPECT_EQ(label.Visibility(camera, forward), 1.0f);
}

}  // namespace
}  // namespace platform
