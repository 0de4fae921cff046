// The canvas drawn offscreen: the showcase screen (texts, nine-slice panels, filled images, a slider and a
// turned car model under a card) checked pixel by pixel, and a HUD's draw calls counted.
#include <gtest/gtest.h>

#include <fstream>
#include <sstream>

#include "../render/gl_fixture.h"
#include "platform/log.h"
#include "platform/resources.h"
#include "platform/ui.h"
#include "platform_types.h"

namespace platform::ui {
namespace {

using platform::testing::Image;
using platform::testing::Near;
using platform::testing::Rgb;

// A file that cannot be opened gives an empty string and no error, so the caller has to check what
// it makes of the text.
std::string ReadFile(const std::string& path) {
    std::ifstream in(path);
    std::stringstream s;
    s << in.rdbuf();
    return s.str();
}

class UiRender : public platform::testing::GlTest {
protected:
    // OpenWindow can skip the test, but a skip inside a called function returns only from that
    // function. IsSkipped is therefore asked before anything else is set up.
    void SetUp() override {
        WindowSettings s;
        s.width = 540;
        s.height = 960;
        OpenWindow(s);
        if (IsSkipped())
            return;
        if (!FontAsset::Default()->Ready())
            GTEST_SKIP() << "the DejaVu font is not installed";
        renderer_->SetCanvas(&ui);
    }
    // This also runs after a skip, when there may be no renderer. The renderer was given the
    // address of `ui`, a member destroyed before those of the base class, so it is taken back here
    // first.
    void TearDown() override {
        if (renderer_)
            renderer_->SetCanvas(nullptr);
        GlTest::TearDown();
    }
    /// The pixel of a point of `path`'s rectangle (normalised, (0, 0) lower left) in `img`.
    Rgb At(const Image& img, SceneObject& root, const char* path, Vector2 normalized = Vector2::Half()) {
        // A wrong path is recorded as a failure and a default Rgb returned, because gtest's ASSERT
        // macros cannot be used in a function that returns a value. An object that was found but
        // never laid out makes value() throw instead, so Layout has to run before this.
        Transform* t = root.GetTransform().Find(path);
        EXPECT_NE(t, nullptr) << path;
        if (!t)
            return {};
        const Vector2 p = ui.ScreenPoint(*t->Object().GetComponent<RectLayout>(), normalized).value();
        return img.At(static_cast<int>(p.x), static_cast<int>(p.y));
    }

    Scene scene;
    // Declared after `scene`, which it is built on: members are constructed in this order and
    // destroyed in reverse.
    UISystem ui{scene};
};

TEST_F(UiRender, TheShowcaseDrawsEveryKindOfGraphicAndTheTurnedCar) {
    // Starts capturing before the template is parsed, so errors logged while loading and
    // instantiating are caught too.
    log::Capture capture;
    ResourceStore store(HOLDRACE_TEST_ASSETS, testsupport::PlatformTypes());
    TemplateRef showcase = store.ParseTemplate(
        ReadFile(std::string(HOLDRACE_TEST_DATA) + "/canvas/Showcase.json"), "Showcase.json");
    ASSERT_TRUE(showcase);
    SceneObject& root = Instantiate(showcase, scene);
    ASSERT_TRUE(capture.Texts(LogLevel::Error).empty()) << capture.Texts(LogLevel::Error).front();
    // Laid out at the window's size, so that the screen points used below are also pixel positions
    // in the shot.
    ui.Layout(window_->Width(), window_->Height());
    const Image img = Shoot(scene, "canvas");
    ASSERT_EQ(img.width, 540);

    const Rgb navyOverSky = At(img, root, "TopBar", {0.5f, 0.5f});
    EXPECT_TRUE(Near(navyOverSky, {44, 66, 102}, 24)) << "the top bar's translucent navy";
    EXPECT_TRUE(Near(At(img, root, "Card/Panel", {0.1f, 0.1f}), {244, 247, 251}, 4))
        << "inside the nine-slice card";
    // With (0, 0) at the lower left, this point lies just inside the upper left corner.
    EXPECT_FALSE(Near(At(img, root, "Card/Panel", {0.002f, 0.998f}), {244, 247, 251}, 30))
        << "its rounded corner is cut away";

    // the meter's ring is 65 % filled clockwise from the top: filled at a quarter turn, empty at 0.85
    const Rgb orange{255, 159, 26};
    EXPECT_TRUE(Near(At(img, root, "Meter/Fill", {0.97f, 0.5f}), orange, 30)) << "a quarter turn round";
    // From the centre this point is offset by (-0.3, 0.4), which in a square is about 323 degrees
    // clockwise from the top. The fill ends at 0.65 * 360 = 234 degrees.
    EXPECT_FALSE(Near(At(img, root, "Meter/Fill", {0.2f, 0.9f}), orange, 60)) << "past the fill";

    const Rgb green{46, 213, 115};
    EXPECT_TRUE(Near(At(img, root, "Progress/Track/Fill", {0.2f, 0.5f}), green, 12));
    // In a negative check the larger tolerance is the stricter one: the colour has to be clearly
    // different, not just slightly off. The point is still inside Fill's own rectangle, so the bar
    // is cut within it.
    EXPECT_FALSE(Near(At(img, root, "Progress/Track/Fill", {0.8f, 0.5f}), green, 60));

    const Rgb red{255, 71, 87};
    EXPECT_TRUE(Near(At(img, root, "MiniMap", {0.3f, 0.5f}), red, 12)) << "the slider's fill up to its value";
    EXPECT_FALSE(Near(At(img, root, "MiniMap", {0.9f, 0.5f}), red, 60));
    EXPECT_TRUE(Near(At(img, root, "MiniMap/Handle"), {255, 255, 255}, 8)) << "the handle at the value";

    // the car stands in front of the stage, drawn by the UI pass: some of its red body shows there
    int carPixels = 0;
    Transform* stage = root.GetTransform().Find("Card/Stage");
    // Samples a grid of 48 by 48 points, 2304 in all, of which more than 40 must look red. The low
    // threshold leaves the car's exact pose and shading free.
    for (float u = 0.05f; u < 1; u += 0.02f)
        for (float v = 0.05f; v < 1; v += 0.02f) {
            const Vector2 p = ui.ScreenPoint(*stage->Object().GetComponent<RectLayout>(), {u, v}).value();
            const Rgb c = img.At(static_cast<int>(p.x), static_cast<int>(p.y));
            if (c.r > 150 && c.g < 110 && c.b < 110)
                ++carPixels;
        }
    EXPECT_GT(carPixels, 40) << "the car body";

    int whiteInLabel = 0;
    Transform* label = root.GetTransform().Find("Start/Label");
    // One row of about thirty points across the middle of the caption. Only nearly pure white
    // counts, so blended glyph edges are left out, and four hits are enough.
    for (float u = 0.2f; u < 0.8f; u += 0.02f) {
        const Vector2 p = ui.ScreenPoint(*label->Object().GetComponent<RectLayout>(), {u, 0.5f}).value();
        const Rgb c = img.At(static_cast<int>(p.x), static_cast<int>(p.y));
        if (c.r > 240 && c.g > 240 && c.b > 240)
            ++whiteInLabel;
    }
    EXPECT_GT(whiteInLabel, 3) << "the Start caption";
    // Checked a second time because layout and drawing have run since the first check and may log
    // errors of their own.
    EXPECT_TRUE(capture.Texts(LogLevel::Error).empty()) << capture.Texts(LogLevel::Error).front();
}

// The kinds come in the order image, image, text, so drawing strictly in sequence would need 40
// calls, one for each run of a kind. Two calls are possible only if graphics are merged across the
// ones between them.
TEST_F(UiRender, AHudOfSixtyGraphicsIsTwoDrawCalls) {
    ResourceStore store(HOLDRACE_TEST_ASSETS, testsupport::PlatformTypes());
    SceneObject& canvas = scene.CreateObject("Hud");
    canvas.AddComponent<RectLayout>();
    canvas.AddComponent<Canvas>();
    const char* sprites[] = {"UI/Sprites/Rounded", "UI/Sprites/IconCoin", "UI/Sprites/Pill",
                             "UI/Sprites/Circle"};
    for (int i = 0; i < 60; ++i) {
        SceneObject& o = scene.CreateObject("E" + std::to_string(i), &canvas.GetTransform());
        auto& rt = o.AddComponent<RectLayout>();
        // Six columns by ten rows; the integer division i / 6 picks the row. For i = 8 that is
        // column 2, row 1, at about (0.41, 0.15). Both anchors are the same point, so sizeDelta is
        // the full size.
        rt.anchorMin = rt.anchorMax = {static_cast<float>(i % 6) / 6.0f + 0.08f,
                                       static_cast<float>(i / 6) / 10.0f + 0.05f};
        rt.sizeDelta = {150, 150};
        if (i % 3 == 2) {
            Text& t = o.AddComponent<Text>();
            t.text = std::to_string(i * 37);
            t.fontSize = 50;
        } else {
            // Qualified because the using-declaration above makes plain Image mean the screenshot
            // type.
            ui::Image& image = o.AddComponent<ui::Image>();
            image.sprite = store.LoadData<Sprite>(sprites[i % 4]);
            image.type = i % 4 == 0 ? ImageType::Sliced : ImageType::Simple;
        }
    }
    ui.Layout(window_->Width(), window_->Height());
    // The scene is drawn once without the canvas, so that the difference between the counts is the
    // UI's share alone. Each count is read before the next Render replaces it.
    renderer_->SetCanvas(nullptr);
    renderer_->Render(scene);
    const int without = renderer_->LastFrame().drawCalls;
    renderer_->SetCanvas(&ui);
    renderer_->Render(scene);
    const int with = renderer_->LastFrame().drawCalls;
    renderer_->Present();
    EXPECT_EQ(with - without, 2)
        << "one sprite page and one font: the images in one call, the texts in another";

    // a text under an image that covers it keeps them in order: the text's call cannot move the image
    SceneObject& cover = scene.CreateObject("Cover", &canvas.GetTransform());
    auto& rt = cover.AddComponent<RectLayout>();
    // The same sum as for i = 2 in the loop: column 2, row 0. As 2 % 3 == 2, that element is a
    // text.
    rt.anchorMin = rt.anchorMax = {0.08f + 2.0f / 6.0f, 0.05f};  // over E2, a text
    rt.sizeDelta = {150, 150};
    cover.AddComponent<ui::Image>();
    SceneObject& label = scene.CreateObject("Label", &cover.GetTransform());
    label.AddComponent<RectLayout>().Fill();
    label.AddComponent<Text>().text = "on top";
    ui.Layout(window_->Width(), window_->Height());
    renderer_->Render(scene);
    renderer_->Present();
    // The cover cannot join the first image call, or it would end up beneath E2's text, and its
    // label cannot join the first text call, or the cover would hide it. `without` still holds as
    // the baseline, since only canvas objects were added.
    EXPECT_EQ(renderer_->LastFrame().drawCalls - without, 4) << "images, texts, the cover, its label";
}

}  // namespace
}  // namespace platform::ui
