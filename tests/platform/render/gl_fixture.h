// A small offscreen window and renderer for tests that draw. Skips (with the reason) when this
// machine cannot create a GL context at all.
#pragma once

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <cstdlib>
#include <filesystem>
#include <memory>
#include <string>
#include <vector>

#include "platform/render.h"
#include "platform/window.h"
#include "png_image.h"

namespace platform::testing {

struct Rgb {
    int r = 0, g = 0, b = 0;
};

/// A PNG read back for pixel checks.
struct Image : testsupport::RgbImage {
    /// Empty (width 0) when the file cannot be read.
    static Image Load(const std::string& path) {
        Image img;
        static_cast<testsupport::RgbImage&>(img) = testsupport::RgbImage::Load(path);
        return img;
    }
    /// The pixel at (x, y); (-1, -1, -1), which matches no colour, outside the image.
    Rgb At(int x, int y) const {
        if (x < 0 || y < 0 || x >= width || y >= height)
            return {-1, -1, -1};
        const unsigned char* p = &rgb[(static_cast<size_t>(y) * width + x) * 3];
        return {p[0], p[1], p[2]};
    }
};

inline Rgb ToRgb(Color c) {
    auto byte = [](float v) { return static_cast<int>(std::lround(std::clamp(v, 0.0f, 1.0f) * 255.0f)); };
    return {byte(c.r), byte(c.g), byte(c.b)};
}

inline ::testing::AssertionResult Near(Rgb actual, Rgb expected, int tolerance = 3) {
    if (std::abs(actual.r - expected.r) <= tolerance && std::abs(actual.g - expected.g) <= tolerance &&
        std::abs(actual.b - expected.b) <= tolerance)
        return ::testing::AssertionSuccess();
    return ::testing::AssertionFailure()
           << "pixel (" << actual.r << ", " << actual.g << ", " << actual.b << ") is not (" << expected.r
           << ", " << expected.g << ", " << expected.b << ") within " << tolerance;
}

/// Output folder for the images the running test writes (kept for a look after the run): one folder
/// per test, so tests running side by side in their own processes never share a file.
inline std::filesystem::path OutputDir() {
    std::string name = "unnamed";
    if (const auto* test = ::testing::UnitTest::GetInstance()->current_test_info()) {
        name = std::string(test->test_suite_name()) + "." + test->name();
        std::replace(name.begin(), name.end(), '/', '_');
    }
    auto dir = std::filesystem::temp_directory_path() / "holdrace-render-tests" / name;
    std::filesystem::create_directories(dir);
    return dir;
}

class GlTest : public ::testing::Test {
protected:
    void OpenWindow(WindowSettings settings) {
        setenv("SDL_VIDEODRIVER", "offscreen", 1);
        window_ = Window::Create(settings);
        if (!window_)
            GTEST_SKIP() << "no GL context can be created here (see the log line above)";
        renderer_ = Renderer::Create(*window_);
        ASSERT_NE(renderer_, nullptr);
    }
    void SetUp() override {
        WindowSettings s;
        s.width = 90;
        s.height = 160;
        OpenWindow(s);
    }
    void TearDown() override {
        renderer_.reset();
        window_.reset();
    }
    /// Renders `scene` and returns the screenshot it makes.
    Image Shoot(Scene& scene, const std::string& name) {
        renderer_->Render(scene);
        std::string path = (OutputDir() / (name + ".png")).string();
        EXPECT_TRUE(renderer_->SaveScreenshot(path));
        renderer_->Present();
        Image img = Image::Load(path);
        EXPECT_EQ(img.width, window_->Width()) << path;
        EXPECT_EQ(img.height, window_->Height()) << path;
        return img;
    }

    std::unique_ptr<Window> window_;
    std::unique_ptr<Renderer> renderer_;
};

}  // namespace platform::testing
