// The game filmed in an offscreen window: a race photographed by the game itself a few seconds in shows
// the sky, the road, an obstacle and the cars from the follow camera, and the banner along the bottom.
#include <gtest/gtest.h>

#include <filesystem>
#include <functional>
#include <string>
#include <vector>

#include "platform/ads.h"
#include "png_image.h"
#include "run_process.h"

using testsupport::RunProcess;
using testsupport::TempDir;

namespace {

struct Picture : testsupport::RgbImage {
    static Picture Load(const std::string& path) {
        Picture p;
        static_cast<testsupport::RgbImage&>(p) = testsupport::RgbImage::Load(path);
        return p;
    }
    /// Pixels of the rows [y0, y1) whose colour passes `test(r, g, b)`.
    int Count(int y0, int y1, const std::function<bool(int, int, int)>& test) const {
        int n = 0;
        for (int y = y0; y < y1; ++y)
            for (int x = 0; x < width; ++x) {
                const unsigned char* p = &rgb[(static_cast<size_t>(y) * width + x) * 3];
                n += test(p[0], p[1], p[2]);
            }
        return n;
    }
};

TEST(Screenshot, AFewSecondsIntoARaceTheFollowCameraShowsSkyRoadAnObstacleAndTheCars) {
    TempDir data;
    // A new career's first four races played headless: the first level and the next, where the rivals
    // start behind the player. The next race, on a level whose rivals start ahead, is filmed.
    auto first = RunProcess({HOLDRACE_BINARY, "--headless", "--autoplay", "careful", "--races", "4", "--seed",
                             "1", "--data-dir", data.Path(), "--log-level", "warning"},
                            {}, 0, 15, 120000);
    ASSERT_EQ(first.exitCode, 0) << first.err;
    ASSERT_NE(first.out.find("\"race\":4,"), std::string::npos) << first.out;
    ASSERT_NE(first.out.find("\"progressLevel\":3,"), std::string::npos)
        << "on to the third level: " << first.out;
    const std::string shot = (std::filesystem::path(data.Path()) / "shot.png").string();
    auto r = RunProcess({HOLDRACE_BINARY, "--autoplay", "careful", "--seed", "1", "--data-dir", data.Path(),
                         "--screenshot", shot, "--screenshot-at", "5", "--max-seconds", "6"},
                        {"SDL_VIDEODRIVER=offscreen"}, 0, 15, 120000);
    if (r.err.find("no window could be opened") != std::string::npos)
        GTEST_SKIP() << "no GL context can be created here";
    ASSERT_EQ(r.exitCode, 0) << r.err;
    EXPECT_NE(r.err.find("[Engine] screenshot written to " + shot), std::string::npos) << r.err;

    Picture p = Picture::Load(shot);
    ASSERT_EQ(p.width, 540) << shot;
    ASSERT_EQ(p.height, 960);
    const int h = p.height;
    // the banner: a navy strip across the bottom, its house ad shown (the canvas is 1080 units wide)
    const int banner = static_cast<int>(platform::HouseAds::BannerHeight) * p.width / 1080;
    EXPECT_GT(
        p.Count(h - banner, h, [](int r, int g, int b) { return r < 40 && g < 55 && b > 60 && b < 90; }),
        p.width * banner / 2);
    EXPECT_GT(
        p.Count(h - banner, h, [](int r, int g, int b) { return r > 240 && g > 140 && g < 175 && b < 60; }),
        1000)
        << "the ad's orange";
    // the default sky at the top: blue over green over red (the ability's sky is green over blue)
    EXPECT_GT(p.Count(0, 4, [](int r, int g, int b) { return b > g - 20 && b > r + 50; }),
              4 * p.width * 9 / 10);
    // the road under the car, just above the banner: the level's slate grey
    EXPECT_GT(p.Count(h * 8 / 10, h - banner,
                      [](int r, int g, int b) { return r < 110 && b > r && b - r < 45 && g - r < 15; }),
              p.width * h / 20);
    // the player's coral car in the lower half
    EXPECT_GT(p.Count(h / 2, h, [](int r, int g, int b) { return r > 220 && g < 130 && b < 140; }), 5000);
    // an obstacle ahead: its deadly yellow stripes
    EXPECT_GT(p.Count(0, h * 6 / 10, [](int r, int g, int b) { return r > 220 && g > 190 && b < 80; }), 300);
    // a rival's blue car on the road ahead
    EXPECT_GT(p.Count(290, 700, [](int r, int g, int b) { return r < 80 && g > 90 && g < 170 && b > 170; }),
              80);
}

}  // namespace
