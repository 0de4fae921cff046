// The house-ad service on a headless engine and its virtual clock: when loads arrive and fill, where the
// banner sits, and what an interstitial does to the screen and the input while it shows.
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <memory>
#include <string>
#include <vector>

#include "platform/ads.h"
#include "platform/clock.h"
#include "platform/engine.h"
#include "platform/log.h"
#include "platform/ui.h"
#include "platform/window.h"

namespace platform {
namespace {

// Runs the house-ad service inside a real Engine and steps it frame by frame, so loads, layout,
// taps and input all pass through the same code as in a game. A test calls Start first, as engine_
// is empty until then, and then moves the clock with RunUntil or RunFrame. It acts through Ads(),
// the interface the game uses, and reads the outcome through House(), UI(), GetInput() and the
// scene. References taken from the engine end with the next Start or reset.
class HouseAdsTest : public ::testing::Test {
protected:
    void Start(HouseAdSettings ads = {}, uint64_t seed = 1) {
        // Drops the old engine first; the assignment below would otherwise build the new one while
        // the old one was still alive.
        engine_.reset();
        EngineSettings settings;
        settings.assetsDir = HOLDRACE_TEST_ASSETS;
        settings.seed = seed;
        settings.ads = ads;
        engine_ = std::make_unique<Engine>(settings);
    }
    Engine& E() { return *engine_; }
    HouseAds& House() { return *engine_->GetHouseAds(); }
    double Now() { return static_cast<double>(engine_->GetClock().NowNs()) * 1e-9; }
    // Runs whole frames, so it can stop up to a frame past the target, and does nothing if the
    // time is already reached. The nanosecond of tolerance keeps rounding in Now() from costing an
    // extra frame.
    void RunUntil(double seconds) {
        while (Now() + 1e-9 < seconds) engine_->RunFrame();
    }
    /// A game canvas at `order` with one button over the whole screen that counts its clicks.
    ui::RectLayout& AddGameButton(int order, int& clicks) {
        SceneObject& root = E().GetScene().CreateObject("GameCanvas");
        root.AddComponent<ui::RectLayout>();
        root.AddComponent<ui::Canvas>().sortingOrder = order;
        SceneObject& button = E().GetScene().CreateObject("Button", &root.GetTransform());
        auto& rect = button.AddComponent<ui::RectLayout>();
        rect.Fill();
        button.AddComponent<ui::Image>();
        // The counter is captured by reference, so it must live as long as the button can be
        // pressed.
        button.AddComponent<ui::Button>().onClick.AddListener([&clicks] { ++clicks; });
        return rect;
    }

    std::unique_ptr<Engine> engine_;
};

// Latency and start-up run side by side, so arrival is the later of loadAt + latency and
// initDelay. In the second case 0.2 + 0.5 = 0.7 s falls within start-up, which gives 2.0 and not
// 2.5.
TEST_F(HouseAdsTest, ALoadArrivesAfterItsLatencyAndNeverBeforeStartUpHasCompleted) {
    struct Case {
        const char* what;
        float initDelay, latency;
        double loadAt;    // seconds, after Initialize at 0
        double arriveAt;  // seconds
    } cases[] = {
        {"latency after start-up", 1.0f, 1.5f, 2.0, 3.5},
        {"a load during start-up waits for it", 2.0f, 0.5f, 0.2, 2.0},
        {"no latency", 0.0f, 0.0f, 0.5, 0.5},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        HouseAdSettings s;
        s.initializationDelaySeconds = c.initDelay;
        s.loadLatencySeconds = c.latency;
        Start(s);
        E().Ads().Initialize("app");
        auto ad = E().Ads().CreateInterstitial("unit");
        RunUntil(c.loadAt);
        ad->LoadAd(AdRequest::Builder().Build());
        // No frame has run since the load, so only the case without latency (0.5 <= 0.5) may be
        // loaded already.
        EXPECT_EQ(ad->IsLoaded(), c.arriveAt <= c.loadAt);
        while (Now() + 1e-9 < c.arriveAt) {
            EXPECT_FALSE(ad->IsLoaded()) << "at " << Now();
            E().RunFrame();
        }
        EXPECT_TRUE(ad->IsLoaded()) << "at " << Now();
    }
}

TEST_F(HouseAdsTest, FillIsDrawnPerLoadFromTheRunsSeedAndFollowsTheRate) {
    // Each call builds a new engine, so the draws start again from the seed. With both delays at
    // zero, the result of a load can be read at once without running a frame.
    auto fills = [&](float rate, uint64_t seed) {
        HouseAdSettings s;
        s.fillRate = rate;
        s.initializationDelaySeconds = 0;
        s.loadLatencySeconds = 0;
        Start(s, seed);
        auto ad = E().Ads().CreateInterstitial("unit");
        std::vector<bool> filled;
        for (int i = 0; i < 200; ++i) {
            ad->LoadAd(AdRequest::Builder().Build());
            filled.push_back(ad->IsLoaded());
        }
        return filled;
    };
    const auto a = fills(0.5f, 7), again = fills(0.5f, 7), other = fills(0.5f, 8);
    EXPECT_EQ(a, again) << "the same seed, the same fills";
    EXPECT_NE(a, other);
    const auto share = std::count(a.begin(), a.end(), true);
    // At a rate of one half, 100 of 200 are expected with a standard deviation of about 7, so the
    // bounds lie some four deviations out. The seed is fixed, so the outcome does not vary between
    // runs.
    EXPECT_GT(share, 70);
    EXPECT_LT(share, 130);
    const auto none = fills(0.0f, 7), all = fills(1.0f, 7);
    EXPECT_EQ(std::count(none.begin(), none.end(), true), 0);
    EXPECT_EQ(std::count(all.begin(), all.end(), true), 200);
}

TEST_F(HouseAdsTest, ABottomBannerKeepsItsStripFreeOfTheGamesUiAndShowsItsAdOnceItArrives) {
    Start();
    int clicks = 0;
    ui::RectLayout& game = AddGameButton(0, clicks);
    auto banner = E().Ads().CreateBanner("banner", AdSize::Banner(), AdPosition::Bottom);
    E().RunFrame();
    EXPECT_EQ(E().UI().BottomInset(), HouseAds::BannerHeight) << "kept from creation, so nothing jumps later";
    EXPECT_FLOAT_EQ(game.ToCanvas(game.GetRect().Min()).y, HouseAds::BannerHeight);
    banner->LoadAd(AdRequest::Builder().Build());
    const double requested = Now();
    RunUntil(requested + 1.5 - 0.02);  // the latency; start-up (1 s, begun by the load) is over before
    EXPECT_FALSE(House().BannerShowsAd());
    RunUntil(requested + 1.5 + 0.02);
    EXPECT_TRUE(House().BannerShowsAd());
    ui::UISystem& ui = E().UI();
    // Pointer positions count y from the top of the screen, so this point is 5 above the bottom
    // edge, inside the banner. Canvas positions, as checked for the game button, count from the
    // bottom.
    SceneObject* hit = ui.HitTest(10, static_cast<float>(ui.ScreenHeight()) - 5);
    ASSERT_NE(hit, nullptr);
    EXPECT_EQ(hit->GetTransform().Root().Object().Name(), "HouseAdBanner");

    banner->Destroy();
    banner->Destroy();  // a second time does nothing
    // Destroyed scene objects stay until the end of the frame, so one has to pass before the
    // lookup by name.
    E().RunFrame();
    EXPECT_EQ(E().UI().BottomInset(), 0);
    EXPECT_EQ(House().BannerCount(), 0);
    EXPECT_EQ(E().GetScene().Find("HouseAdBanner"), nullptr);
}

TEST_F(HouseAdsTest, AnInterstitialTakesTheScreenAndTheInputUntilItsCountdownEndsAndItIsClosed) {
    HouseAdSettings s;
    s.closeDelaySeconds = 3;
    Start(s);
    Scene& scene = E().GetScene();
    SceneObject& race = scene.CreateObject("RaceCanvas");  // the race's hold area over the whole screen
    race.AddComponent<ui::RectLayout>();
    race.AddComponent<ui::Canvas>();
    SceneObject& area = scene.CreateObject("HoldArea", &race.GetTransform());
    area.AddComponent<ui::RectLayout>().Fill();
    area.AddComponent<ui::HoldArea>();
    int clicks = 0;
    ui::RectLayout& shop = AddGameButton(20000, clicks);  // a game canvas high above the others
    // Leaves the lower half free, so that the finger put down below reaches the hold area and not
    // this higher canvas.
    shop.SetAnchors({0, 0.5f}, {1, 1});                   // its button on the upper half
    auto ad = E().Ads().CreateInterstitial("unit");
    ad->LoadAd(AdRequest::Builder().Build());
    RunUntil(3.0);
    ASSERT_TRUE(ad->IsLoaded());
    // No Up follows for pointer 5 in this test; the check after closing relies on that.
    E().UI().InjectPointer({ui::PointerInput::Kind::Down, 5, 100, 900});  // a finger holds to drive
    ASSERT_EQ(E().GetInput().GetAxis(axes::Jump), 1);

    ad->Show();
    const double shownAt = Now();
    EXPECT_TRUE(House().InterstitialShowing());
    EXPECT_EQ(House().InterstitialsShown(), 1);
    EXPECT_FALSE(ad->IsLoaded()) << "used up";
    // Read before another frame runs, so Show itself has to silence the axes.
    EXPECT_EQ(E().GetInput().GetAxis(axes::Jump), 0) << "no axis drives while the ad shows";
    ad->Show();  // showing already: nothing more
    EXPECT_EQ(House().InterstitialsShown(), 1);
    E().RunFrame();

    const ui::RectLayout* close = House().InterstitialCloseButton();
    ASSERT_NE(close, nullptr);
    std::vector<std::string> countdown;
    while (!House().InterstitialClosable()) {
        const auto* text =
            close->Object().GetTransform().Find("Countdown")->Object().GetComponent<ui::Text>();
        // Notes the text only when it changes, so the many frames of the countdown shrink to three
        // entries.
        if (countdown.empty() || countdown.back() != text->text)
            countdown.push_back(text->text);
        E().UI().Tap(*close);
        ASSERT_TRUE(House().InterstitialShowing()) << "the button does not work during the countdown";
        E().RunFrame();
    }
    EXPECT_EQ(countdown, (std::vector<std::string>{"3", "2", "1"}));
    // The end is noticed only at a frame boundary, hence a tolerance of one 0.02 s frame and a
    // little for rounding.
    EXPECT_NEAR(Now() - shownAt, 3.0, 0.021);
    E().UI().Tap(shop);
    EXPECT_EQ(clicks, 0) << "the game's canvases get no press while the ad shows";

    E().RunFrame();
    EXPECT_TRUE(E().UI().Tap(*House().InterstitialCloseButton()));
    EXPECT_FALSE(House().InterstitialShowing());
    // The close pointer taken earlier must not be used from here on.
    EXPECT_EQ(House().InterstitialCloseButton(), nullptr);
    E().RunFrame();
    // Lifting a block lets sources that are still fed count again, so a zero here means the hold
    // area itself gave up its press.
    EXPECT_EQ(E().GetInput().GetAxis(axes::Jump), 0) << "the finger that held when the ad came was let go";
    EXPECT_EQ(E().GetScene().Find("HouseAdInterstitial"), nullptr) << "the overlay is gone";
    // The same tap as during the ad now counts, which shows that it was the ad that held it back.
    E().UI().Tap(shop);
    EXPECT_EQ(clicks, 1);
}

TEST_F(HouseAdsTest, ObjectsThatOutliveTheServiceDoNothing) {
    Start();
    auto banner = E().Ads().CreateBanner("banner", AdSize::Banner(), AdPosition::Bottom);
    auto ad = E().Ads().CreateInterstitial("unit");
    // Destroys the service while both ad objects live on. From here E() and House() must not be
    // called.
    engine_.reset();
    banner->LoadAd(AdRequest::Builder().Build());
    ad->LoadAd(AdRequest::Builder().Build());
    EXPECT_FALSE(ad->IsLoaded());
    ad->Show();
    banner->Destroy();
}

TEST_F(HouseAdsTest, SettingsOutOfRangeAndEmptyIdentifiersAreLoggedAndReplaced) {
    // Has to exist before Start, since the settings are checked while the engine is being set up.
    log::Capture log;
    HouseAdSettings s;
    s.fillRate = 1.5f;
    s.loadLatencySeconds = -1;
    // NaN compares false with everything, so a plain test for a value below zero would let it
    // through.
    s.initializationDelaySeconds = std::nanf("");
    Start(s);
    const HouseAdSettings defaults;
    EXPECT_EQ(House().Settings().fillRate, defaults.fillRate);
    EXPECT_EQ(House().Settings().loadLatencySeconds, defaults.loadLatencySeconds);
    EXPECT_EQ(House().Settings().initializationDelaySeconds, defaults.initializationDelaySeconds);
    EXPECT_EQ(log.CountContaining("[HouseAds] fillRate"), 1);
    EXPECT_EQ(log.CountContaining("[HouseAds] loadLatencySeconds"), 1);
    EXPECT_EQ(log.CountContaining("[HouseAds] initializationDelaySeconds"), 1);

    E().Ads().CreateInterstitial("");
    // The typed empty callback picks the overload that takes a callback, not the one that takes an
    // app identifier.
    E().Ads().Initialize(AdService::InitializationCallback{});
    EXPECT_EQ(log.CountContaining("the ad unit identifier is empty"), 1);
    EXPECT_EQ(log.CountContaining("the completion callback is empty"), 1);
}

}  // namespace
}  // namespace platform
