// The interstitial's cycle over races, on the shipped house-ad service and the virtual clock: loaded when a
// race starts, shown half a second after it ends when it has arrived, never retried.
#include <gtest/gtest.h>

#include <optional>
#include <string>

#include "AdSettingsHolder.h"
#include "platform/ads.h"
#include "platform/log.h"
#include "platform/ui.h"
#include "rules_fixture.h"

namespace rules_test {
namespace {

class Ads : public RulesTest {
protected:
    /// The game idle on its first level with the service's knobs `settings`, the interstitial made.
    void Start(platform::HouseAdSettings settings) {
        adSettings = settings;
        Boot();
        RunUntilIdle();
        ASSERT_TRUE(FramesUntil([&] { return AdsManager().interstitial != nullptr; }, 5))
            << "the service reports its start-up and the interstitial is made";
    }

    Managers::AdsManager& AdsManager() { return Manager<Managers::AdsManager>(); }
    platform::HouseAds& House() { return *engine->GetHouseAds(); }
    int Shown() { return House().InterstitialsShown(); }

    /// Runs frames until `done` holds, at most `limit` seconds; false when it never did.
    template <class F>
    bool FramesUntil(F done, float limit) {
        for (int i = 0; i * FrameSeconds < limit; ++i) {
            if (done())
                return true;
            Frames(1);
        }
        return done();
    }
    /// Game seconds from now until an interstitial shows, at most `limit`.
    std::optional<double> SecondsUntilShown(float limit) {
        const double from = engine->GetTime().GameTime();
        const int before = Shown();
        if (!FramesUntil([&] { return Shown() > before; }, limit))
            return std::nullopt;
        return engine->GetTime().GameTime() - from;
    }
    /// A race from start to `end` after `seconds` of racing.
    void Race(float seconds, bool won) {
        Game().StartGame();
        Seconds(seconds);
        if (won)
            Game().WinLevel();
        else
            Game().GameOver();
    }
    void CloseShownAd() {
        ASSERT_TRUE(FramesUntil([&] { return House().InterstitialClosable(); }, 10));
        Frames(1);  // laid out
        engine->UI().Tap(*House().InterstitialCloseButton());
        EXPECT_FALSE(House().InterstitialShowing());
    }
};

TEST_F(Ads, TheLoadedInterstitialShowsHalfASecondAfterARaceIsLostOrWon) {
    for (bool won : {false, true}) {
        SCOPED_TRACE(won ? "won" : "lost");
        Start({});
        Race(2.0f, won);  // longer than the load takes
        ASSERT_EQ(Game().gameState.Get(), won ? State::LevelPass : State::GameOver);
        ASSERT_TRUE(AdsManager().interstitial->IsLoaded());
        const std::optional<double> after = SecondsUntilShown(2);
        ASSERT_TRUE(after.has_value());
        EXPECT_GE(*after, 0.5 - 1e-6);
        EXPECT_LE(*after, 0.5 + 3 * FrameSeconds) << "in the first frames after the half second";
        EXPECT_EQ(Shown(), 1);
        EXPECT_TRUE(House().InterstitialShowing());
        EXPECT_FALSE(AdsManager().interstitial->IsLoaded()) << "the shown ad is used up";
        StopEngine();
    }
}

TEST_F(Ads, ARaceThatEndsBeforeItsAdArrivesShowsNothingAndTheNextStartLoadsAgain) {
    platform::HouseAdSettings slow;
    slow.loadLatencySeconds = 3;
    Start(slow);
    platform::log::Capture log;
    Race(1.0f, false);
    EXPECT_FALSE(SecondsUntilShown(4).has_value()) << "not when it arrives later either: no retry";
    EXPECT_TRUE(AdsManager().interstitial->IsLoaded()) << "the late ad has arrived meanwhile";
    EXPECT_TRUE(log.Texts(platform::LogLevel::Warning).empty());
    // the test content has no screens (their templates are missing); nothing of the ads fails
    for (const std::string& error : log.Texts(platform::LogLevel::Error))
        EXPECT_EQ(error.find("Ads"), std::string::npos) << error;

    Game().StartGame();  // loads again: the new request takes the whole latency
    Seconds(1.0f);
    EXPECT_FALSE(AdsManager().interstitial->IsLoaded());
    Seconds(2.2f);
    Game().GameOver();
    EXPECT_TRUE(SecondsUntilShown(1).has_value());
}

TEST_F(Ads, ARaceStartedBeforeTheServiceReportedLoadsNothingAndShowsNothing) {
    platform::HouseAdSettings lateStart;
    lateStart.initializationDelaySeconds = 2;
    adSettings = lateStart;
    Boot();
    RunUntilIdle();
    ASSERT_EQ(AdsManager().interstitial, nullptr);
    Game().StartGame();
    ASSERT_TRUE(FramesUntil([&] { return AdsManager().interstitial != nullptr; }, 3));
    Seconds(2.0f);  // more than a load would take
    EXPECT_FALSE(AdsManager().interstitial->IsLoaded()) << "no load was asked for in this race";
    Game().GameOver();
    EXPECT_FALSE(SecondsUntilShown(2).has_value());

    Race(2.0f, false);
    EXPECT_TRUE(SecondsUntilShown(1).has_value()) << "the next race loads";
}

TEST_F(Ads, AnAdShowsOnceAndNothingMoreUntilTheNextStartHasLoadedAnother) {
    platform::HouseAdSettings quickClose;
    quickClose.closeDelaySeconds = 0;
    Start(quickClose);
    Race(2.0f, false);
    ASSERT_TRUE(SecondsUntilShown(1).has_value());
    CloseShownAd();

    AdsManager().ShowAd();
    Game().LevelPass();  // another race end without a start in between
    EXPECT_FALSE(SecondsUntilShown(2).has_value());
    EXPECT_EQ(Shown(), 1);

    Race(2.0f, true);
    EXPECT_TRUE(SecondsUntilShown(1).has_value());
    EXPECT_EQ(Shown(), 2);
}

TEST_F(Ads, ARaceStartedWithinTheHalfSecondGetsNoAdOverIt) {
    platform::HouseAdSettings quickLoad;
    quickLoad.loadLatencySeconds = 0.1f;  // the restart's own load is in before the half second is over
    Start(quickLoad);
    Race(2.0f, false);
    Seconds(0.3f);
    Game().RestartGame();  // game over, then straight into the next race
    EXPECT_FALSE(SecondsUntilShown(2).has_value()) << "neither end shows an ad over the running race";
    EXPECT_EQ(Game().gameState.Get(), State::Start);
    Game().GameOver();
    EXPECT_TRUE(SecondsUntilShown(1).has_value()) << "the restart's start loaded the next one";
}

TEST_F(Ads, TheInterstitialIsMadeForTheUnitTheScenesSettingsHolderNames) {
    StartEngine();
    auto& holder = Scene().CreateObject("AdSettingsHolder").AddComponent<AdSettingsHolder>();
    holder.androidAdUnitId = "house/android-unit";
    holder.iosAdUnitId = "house/ios-unit";
    Scene().CreateObject("Bootstrap").AddComponent<gametest::RaceBootstrap<Managers::SkyBoxManager>>();
    RunUntilIdle();
    ASSERT_TRUE(FramesUntil([&] { return AdsManager().interstitial != nullptr; }, 5));
    platform::log::Capture log;
    Race(2.0f, true);
    ASSERT_TRUE(SecondsUntilShown(1).has_value());
    EXPECT_EQ(log.CountContaining("interstitial house/android-unit shown"), 1);
    EXPECT_EQ(log.CountContaining("ios-unit"), 0);
}

}  // namespace
}  // namespace rules_test
