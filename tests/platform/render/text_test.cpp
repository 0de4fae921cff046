// Fonts, text layout and label facing (no renderer needed).
#include <gtest/gtest.h>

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

}  // namespace
}  // namespace platform
