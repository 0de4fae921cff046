// A person's and the autoplay driver's way through the screens: the keys that press a screen's main
// button, the driver pressing buttons and holding the hold area, and a driver that finds no button.
#include <gtest/gtest.h>

#include <algorithm>
#include <filesystem>
#include <memory>
#include <string>
#include <vector>

#include "Gameplay/PlayerControl.h"
#include "Level.h"
#include "Managers/GarageManager.h"
#include "Managers/LevelManager.h"
#include "Managers/MoneyManager.h"
#include "Route/CarAIControl.h"
#include "UI/Elements/Buttons/ReloadGameButton.h"
#include "UI/Elements/Buttons/StartButton.h"
#include "UI/Elements/EarnedMoneyUIElement.h"
#include "UI/Elements/LeaderboardNicknameElement.h"
#include "UI/Elements/LeaderboardUIElement.h"
#include "UI/Elements/LevelPartUIElement.h"
#include "UI/Windows/GameOverWindow.h"
#include "UI/Windows/LevelCompleteWindow.h"
#include "UI/Windows/ShopWindow.h"
#include "autoplay.h"
#include "game_fixture.h"
#include "main_button_keys.h"
#include "platform/log.h"
#include "platform/ui.h"
#include "platform/window.h"
#include "run_process.h"
#include "screen_buttons.h"

namespace {

using GameEngine::Gameplay::State;

// Boot loads the main scene into a headless engine, Drive puts an autoplay driver on it, and
// `races` gathers the records that driver reports. `engine` comes from the base class, so a test
// has to call Boot before Drive or anything that runs frames.
class ScreensApp : public gametest::GameTest {
protected:
    // ASSERT_TRUE in a helper returns only from the helper: when the scene does not load, the
    // failure is recorded and the calling test still goes on.
    void Boot(const std::filesystem::path& assets = HOLDRACE_TEST_ASSETS) {
        platform::EngineSettings settings;
        settings.assetsDir = assets;
        settings.headless = true;
        settings.types = gametest::GameTypes();
        settings.seed = 1;
        engine = std::make_unique<platform::Engine>(settings);
        ASSERT_TRUE(engine->LoadScene("Scenes/Main"));
    }
    // The observer looks `driver` up at each call instead of keeping a pointer to it, so a test
    // can drop the driver or put another in its place while the engine lives on. The null check
    // covers the time between.
    void Drive(holdrace::Strategy strategy) {
        driver = std::make_unique<holdrace::AutoplayDriver>(
            *engine, strategy, 0, [this](const holdrace::RaceRecord& race) { races.push_back(race); });
        engine->AddInputObserver([this] {
            if (driver)
                driver->OnInput();
        });
    }
    void TearDown() override { driver.reset(); }
    void Submit(bool down) {
        engine->GetInput().SetAxisSource(platform::axes::Submit, platform::axes::SourceKeyboard,
                                         down ? 1.0f : 0.0f);
    }
    /// Runs frames until `done` or `seconds` of game time have passed; false on time-out.
    template <class F>
    bool RunUntil(F done, float seconds) {
        // `done` is asked before each frame and once more after the last, so a condition that
        // already holds costs no frame and one met by the final frame still counts. The time limit
        // is cut down to whole frames.
        for (int i = 0; i < static_cast<int>(seconds / FrameSeconds); ++i) {
            if (done())
                return true;
            Frames(1);
        }
        return done();
    }

    /// The nicknames of the leaderboard's shown rows, top to bottom.
    int Money() { return Manager<Managers::MoneyManager>().playerData.money.Get(); }
    // Gives an empty list when no leaderboard is on screen. Rows that are null or switched off are
    // left out, so the size is the number of rows shown.
    std::vector<std::string> ShownNicknames() {
        std::vector<std::string> names;
        if (auto* board = holdrace::FindOnScreen<UI::Elements::LeaderboardUIElement>(*engine))
            for (auto* row : board->elements)
                if (row && row->Object().ActiveSelf())
                    names.push_back(row->nicknameText->text);
        return names;
    }

    platform::log::Capture log;
    std::unique_ptr<holdrace::AutoplayDriver> driver;
    std::vector<holdrace::RaceRecord> races;
};

TEST_F(ScreensApp, ReturnPressesTheMainButtonButNotWhileTheNicknameIsTyped) {
    Boot();
    // The observer holds a reference to this local, so no frame may run once the test body has
    // returned.
    holdrace::MainButtonKeys keys(*engine);
    engine->AddInputObserver([&keys] { keys.OnInput(); });
    RunUntilIdle();
    Frames(3);

    // typing the nickname: the key belongs to the field
    auto* field = Scene().FindObjectOfType<platform::ui::InputField>();
    ASSERT_NE(field, nullptr);
    field->Focus(engine->UI());
    Submit(true);
    Frames(2);
    EXPECT_EQ(Game().gameState.Get(), State::Idle);
    // The key goes up before the focus is dropped, with a frame after both; otherwise the press
    // that belonged to the field could be taken for one on the main button.
    Submit(false);
    field->Unfocus();
    Frames(1);

    Submit(true);
    Frames(1);
    EXPECT_EQ(Game().gameState.Get(), State::Start);
    // The key stays down from here through the race and its forced end, until Submit(false) below.
    // The state must hold at Start in the first stretch and at GameOver in the second: a press is
    // a change from up to down.
    Frames(10);
    EXPECT_EQ(Game().gameState.Get(), State::Start) << "held on into the race, the key presses nothing";
    Game().GameOver();
    Frames(5);
    EXPECT_EQ(Game().gameState.Get(), State::GameOver) << "a key still held from the race is not a press";
    Submit(false);
    Frames(1);
    Submit(true);
    Frames(1);
    EXPECT_EQ(Game().gameState.Get(), State::Start) << "Continue";
}

TEST_F(ScreensApp, TheDriverLosesALevelWithoutHoldingAndWinsItHoldingThroughTheScreens) {
    Boot();
    Drive(holdrace::Strategy::Idle);
    ASSERT_TRUE(RunUntil([&] { return Game().gameState.Get() == State::GameOver; }, 300));
    Frames(3);
    auto* over = holdrace::FindOnScreen<UI::Windows::GameOverWindow>(*engine);
    ASSERT_NE(over, nullptr);
    auto* reload = holdrace::FindOnScreen<UI::Elements::Buttons::ReloadGameButton>(*engine);
    ASSERT_NE(reload, nullptr);
    EXPECT_EQ(reload->buttonText->text, "Continue");
    EXPECT_TRUE(races.empty()) << "a race's line waits until its end screen is left";
    const std::vector<std::string> board = ShownNicknames();
    ASSERT_EQ(board.size(), 2u) << "the rival of the first level and the player";
    EXPECT_EQ(board.back(), "Player") << "the player last";

    // The base for the reward check after the win. It works only while lost races leave the money
    // alone, as several may come before the win.
    const int moneyBefore = Money();
    // the driver closes the interstitial, presses Continue, and the lost race's line is written
    ASSERT_TRUE(RunUntil([&] { return Game().gameState.Get() == State::Start; }, 10)) << "Continue pressed";
    ASSERT_EQ(races.size(), 1u);
    EXPECT_EQ(races[0].winner, board.front());
    EXPECT_EQ(races[0].adsShown, 0) << "the race started before the ad service was up: no ad loaded";

    // a careful driver takes over the new race: it holds the hold area
    driver.reset();
    // The reset above matters: make_unique builds the new driver before the assignment destroys
    // the old one, so without it both would exist for a moment.
    Drive(holdrace::Strategy::Careful);
    Frames(5);
    auto* player = Scene().FindObjectOfType<Gameplay::PlayerControl>();
    ASSERT_NE(player, nullptr);
    EXPECT_TRUE(player->carAiControl->driving) << "the finger on the hold area drives the car";
    // it races on until it wins one (it wins most)
    for (int race = 0; race < 6 && Game().gameState.Get() != State::LevelPass; ++race) {
        // A lost race leads round again once the driver has pressed Continue. A won one ends the
        // loop with the end screen still up, which is what the checks below look at. Six losses in
        // a row leave the state at Start and fail the assert after the loop.
        ASSERT_TRUE(RunUntil([&] { return Game().gameState.Get() != State::Start; }, 300));
        if (Game().gameState.Get() == State::GameOver) {
            ASSERT_TRUE(RunUntil([&] { return Game().gameState.Get() == State::Start; }, 5))
                << "Continue pressed";
        }
    }
    ASSERT_EQ(Game().gameState.Get(), State::LevelPass);
    Frames(3);
    ASSERT_NE(holdrace::FindOnScreen<UI::Windows::LevelCompleteWindow>(*engine), nullptr);
    reload = holdrace::FindOnScreen<UI::Elements::Buttons::ReloadGameButton>(*engine);
    ASSERT_NE(reload, nullptr);
    EXPECT_EQ(reload->buttonText->text, "Claim");
    ASSERT_FALSE(ShownNicknames().empty());
    EXPECT_EQ(ShownNicknames().front(), "Player") << "the player first";
    auto* earned = holdrace::FindOnScreen<UI::Elements::EarnedMoneyUIElement>(*engine);
    ASSERT_NE(earned, nullptr);
    EXPECT_EQ(earned->text->text, "+" + std::to_string(Money() - moneyBefore)) << "the reward just paid";
    auto* fill = Scene().FindObjectOfType<UI::Elements::LevelPartUIElement>();
    ASSERT_NE(fill, nullptr);
    EXPECT_LT(fill->fill->fillAmount, 1.0f) << "the part of the rival just beaten is filling up";
    ASSERT_TRUE(RunUntil([&] { return Game().gameState.Get() == State::Start; }, 10)) << "Claim pressed";
    ASSERT_GE(races.size(), 2u);
    EXPECT_EQ(races.back().adsShown, 1) << "the won race's interstitial, closed by its button";
    EXPECT_EQ(log.Texts(platform::LogLevel::Error), std::vector<std::string>{});
}

TEST_F(ScreensApp, AShoppingDriverBuysACarThroughTheGarageOnTheEndScreenAndDrivesIt) {
    struct Case {
        bool shopping;
        int bought;
    } cases[] = {{false, 0}, {true, 1}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.shopping ? "shopping" : "not shopping");
        // Each case starts afresh: the driver goes first, then the engine it was given, then the
        // static state, which outlives an engine. Without this the second case would begin with
        // what the first left behind.
        driver.reset();
        engine.reset();
        GameEngine::Gameplay::BaseInitManager::ResetStaticState();
        races.clear();
        Boot();
        Drive(holdrace::Strategy::Idle);
        driver->SetShopping(c.shopping);
        RunUntilIdle();
        // Enough for two cars at 150 each. The shopping case must still end with one car and 400 -
        // 150 = 250, so a visit to the garage buys a single car. The idle driver loses, so no
        // reward blurs the sum.
        Manager<Managers::MoneyManager>().AddMoney(400);
        ASSERT_TRUE(RunUntil([&] { return Game().gameState.Get() == State::GameOver; }, 300));
        const double over = engine->GetTime().GameTime();
        // what a person would see of the garage, frame by frame, until the next race starts
        int mostPage = -1;
        bool seen = false;
        ASSERT_TRUE(RunUntil(
            [&] {
                // This relies on RunUntil asking before every frame: the condition doubles as the
                // eye on the garage. Pages count from 0, so `mostPage` is 1 on the second page and
                // stays -1 when the shop never shows.
                if (auto* shop = holdrace::FindOnScreen<UI::Windows::ShopWindow>(*engine)) {
                    seen = true;
                    mostPage = std::max(mostPage, shop->paginator->CurrentPage());
                }
                return Game().gameState.Get() == State::Start;
            },
            30));
        const double waited = engine->GetTime().GameTime() - over;
        EXPECT_EQ(driver->CarsBought(), c.bought);
        EXPECT_EQ(seen, c.shopping);
        auto& garage = Manager<Managers::GarageManager>();
        const int car = garage.playerData.currentCarId.Get();
        EXPECT_EQ(Manager<Managers::MoneyManager>().playerData.money.Get(), 400 - 150 * c.bought);
        if (c.shopping) {
            EXPECT_EQ(mostPage, 1) << "it swiped to the second page";
            EXPECT_NE(car, 0) << "it drives the car it bought";
            EXPECT_TRUE(garage.GetShopDataById(car)->IsOpened().Get());
            EXPECT_GT(waited, 3.0) << "it looked at the garage before it pressed Continue";
        } else {
            EXPECT_EQ(car, 0);
            EXPECT_NEAR(waited, 0.6, 0.03) << "Continue after the usual look";
        }
        auto* player = Scene().FindObjectOfType<Gameplay::PlayerControl>();
        ASSERT_NE(player, nullptr);
        EXPECT_EQ(player->currentCarObject->Name(),
                  garage.GetShopDataById(car)->carTemplate.Name() + "(Clone)");
        // There is one record, since the next race has only just started, and it names car 0 even
        // when shopping, because the purchase came after that race.
        EXPECT_EQ(races.size(), 1u);
        EXPECT_EQ(races.front().carId, 0) << "the first race was driven in car 0";
        EXPECT_EQ(log.Texts(platform::LogLevel::Error), std::vector<std::string>{});
    }
}

TEST_F(ScreensApp, ADriverThatFindsNoStartButtonStopsTheRun) {
    testsupport::TempDir tmp;
    const std::filesystem::path assets = std::filesystem::path(tmp.Path()) / "assets";
    std::filesystem::copy(HOLDRACE_TEST_ASSETS, assets, std::filesystem::copy_options::recursive);
    std::filesystem::remove_all(assets / "Resources/Modules/UIModules/StartButton");
    Boot(assets);
    Drive(holdrace::Strategy::Careful);
    // RunUntil does not look at the quit request, so that is checked on its own. The message has
    // to come exactly once, not once per frame.
    ASSERT_TRUE(RunUntil([&] { return driver->GaveUp(); }, 10));
    EXPECT_TRUE(engine->QuitRequested());
    EXPECT_EQ(log.CountContaining("shows no StartButton to press"), 1);
}

}  // namespace
