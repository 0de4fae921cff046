// The autoplay driver on the game's own content: what it knows of a level lasts only as long as the
// level does.
#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <memory>
#include <vector>

#include "autoplay.h"
#include "game_fixture.h"
#include "run_process.h"

namespace {

using GameEngine::Gameplay::State;

class CarefulDriver : public gametest::GameTest {
protected:
    // The shipped content, with Level2 cut short: it fails to load when the first race is won.
    void SetUp() override {
        assets = std::filesystem::path(tmp.Path()) / "assets";
        std::filesystem::copy(HOLDRACE_TEST_ASSETS, assets, std::filesystem::copy_options::recursive);
        const std::filesystem::path level = assets / "Resources/Prefabs/Levels/Level2.json";
        std::string text;
        {
            std::ifstream in(level);
            text.assign(std::istreambuf_iterator<char>(in), {});
        }
        std::ofstream(level, std::ios::trunc) << text.substr(0, 100);

        platform::EngineSettings settings;
        settings.assetsDir = assets;
        settings.headless = true;
        settings.types = gametest::GameTypes();
        settings.seed = 1;
        engine = std::make_unique<platform::Engine>(settings);
        ASSERT_TRUE(engine->LoadScene("Scenes/Main"));
        driver = std::make_unique<holdrace::AutoplayDriver>(
            *engine, holdrace::Strategy::Careful, 0,
            [this](const holdrace::RaceRecord& race) { races.push_back(race); });
        engine->AddInputObserver([this] { driver->OnInput(); });
    }
    void TearDown() override { driver.reset(); }

    testsupport::TempDir tmp;
    std::filesystem::path assets;
    std::unique_ptr<holdrace::AutoplayDriver> driver;
    std::vector<holdrace::RaceRecord> races;
};

TEST_F(CarefulDriver, ALevelThatIsGoneLeavesItNothingToWatch) {
    int mostKnown = 0;
    for (int frame = 0; frame < 200'000 && races.empty(); ++frame) {
        engine->RunFrame();
        mostKnown = std::max(mostKnown, driver->ObstaclesKnown());
    }
    ASSERT_EQ(races.size(), 1u);
    ASSERT_TRUE(races[0].won) << "seed 1 wins the first race, so the next one wants Level2";
    EXPECT_GT(mostKnown, 0) << "the first level's obstacles were watched";

    // The first level is destroyed and Level2 does not load: the second race has no level, and the
    // driver must not go on reading the first level's stop areas.
    int racingFrames = 0;  // frames the driver has looked at the race (the race starts as it presses)
    for (int frame = 0; frame < 500 && !engine->ShouldStop(); ++frame) {
        engine->RunFrame();
        if (Game().gameState.Get() != State::Start || racingFrames++ == 0)
            continue;
        EXPECT_EQ(driver->ObstaclesKnown(), 0) << "frame " << racingFrames << " of the race without a level";
    }
    EXPECT_GT(racingFrames, 1);
    EXPECT_TRUE(driver->GaveUp());
}

}  // namespace
