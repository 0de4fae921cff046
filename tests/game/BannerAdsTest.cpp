// The bottom banner: requested once, at the banner behaviour's first frame, with the built-in identifiers,
// kept for the scene's life and taken down with the behaviour.
#include <gtest/gtest.h>

#include <string>

#include "AdSettingsHolder.h"
#include "BannerAds.h"
#include "MainSceneFixture.h"
#include "Managers/AdsSettingsData.h"
#include "platform/ads.h"
#include "platform/log.h"
#include "platform/ui.h"
#include "rules_fixture.h"

namespace rules_test {
namespace {

class Banner : public RulesTest {
protected:
    void SetUp() override {
        Boot();
        RunUntilIdle();
    }
    platform::HouseAds& House() { return *engine->GetHouseAds(); }
    /// A banner behaviour whose scene values are not the built-in ones.
    BannerAds& AddBanner() {
        auto& banner = Scene().CreateObject("BannerAds").AddComponent<BannerAds>();
        banner.idApp = "from-the-scene~app";
        banner.idBanner = "from-the-scene/banner";
        return banner;
    }
    /// A canvas the game's UI would lay out: its full-screen root rectangle.
    platform::ui::RectLayout& AddGameCanvas(int sortingOrder) {
        platform::SceneObject& root = Scene().CreateObject("GameCanvas");
        root.AddComponent<platform::ui::RectLayout>();
        root.AddComponent<platform::ui::Canvas>().sortingOrder = sortingOrder;
        platform::SceneObject& panel = Scene().CreateObject("Panel", &root.GetTransform());
        auto& rect = panel.AddComponent<platform::ui::RectLayout>();
        rect.Fill();
        panel.AddComponent<platform::ui::Image>();
        return rect;
    }
};

TEST_F(Banner, TheFirstFrameRequestsOneBottomBannerWithTheBuiltInIdentifiersAndKeepsTheScreenOn) {
    platform::log::Capture log;
    BannerAds& banner = AddBanner();
    EXPECT_EQ(House().BannersCreated(), 0) << "nothing before the first frame";
    Frames(1);
    const Managers::AdsSettingsData settings;
    EXPECT_EQ(banner.idApp, settings.appId) << "the scene's value is overwritten";
    EXPECT_EQ(banner.idBanner, settings.bannerAdUnitId);
    ASSERT_NE(banner.adBanner, nullptr);
    EXPECT_EQ(House().BannersCreated(), 1);
    EXPECT_EQ(engine->UI().BottomInset(), platform::HouseAds::BannerHeight);
    EXPECT_EQ(engine->GetSleepTimeout(), platform::SleepTimeout::NeverSleep);

    // races come and go; the banner is neither requested again nor refreshed
    for (int race = 0; race < 2; ++race) {
        Game().StartGame();
        Seconds(2.5f);
        Game().GameOver();
        Seconds(1.0f);
    }
    EXPECT_EQ(House().BannersCreated(), 1);
    EXPECT_EQ(House().BannerCount(), 1);
    EXPECT_TRUE(House().BannerShowsAd());
    // the test content has no screens (their templates are missing); nothing of the ads fails
    for (const std::string& error : log.Texts(platform::LogLevel::Error))
        EXPECT_EQ(error.find("Ads"), std::string::npos) << error;
}

TEST_F(Banner, TheStripSitsUnderTheGamesCanvasesAndOverEachOfThem) {
    AddBanner();
    platform::ui::RectLayout& hud = AddGameCanvas(0);
    platform::ui::RectLayout& shop = AddGameCanvas(5000);
    Seconds(2.0f);
    ASSERT_TRUE(House().BannerShowsAd());
    for (platform::ui::RectLayout* canvas : {&hud, &shop}) {
        const platform::ui::Rect rect = canvas->GetRect();
        const platform::Vector2 lowerLeft = canvas->ToCanvas(rect.Min());
        EXPECT_FLOAT_EQ(lowerLeft.y, platform::HouseAds::BannerHeight)
            << "the game's UI stays above the strip";
    }
    // A press on the strip reaches the banner, whichever game canvas is open.
    platform::ui::UISystem& ui = engine->UI();
    const float stripY = static_cast<float>(ui.ScreenHeight()) - 10;  // screen pixels, y down
    platform::SceneObject* hit = ui.HitTest(static_cast<float>(ui.ScreenWidth()) / 2, stripY);
    ASSERT_NE(hit, nullptr);
    EXPECT_EQ(hit->GetTransform().Root().Object().Name(), "HouseAdBanner");
}

TEST_F(Banner, DestroyingTheBehaviourTakesTheBannerDownAndGivesTheStripBack) {
    BannerAds& banner = AddBanner();
    Frames(1);
    ASSERT_EQ(House().BannerCount(), 1);
    Scene().Destroy(banner.Object());
    Frames(1);
    EXPECT_EQ(House().BannerCount(), 0);
    EXPECT_EQ(engine->UI().BottomInset(), 0);
    Frames(1);
    EXPECT_EQ(Scene().Find("HouseAdBanner"), nullptr) << "its canvas is gone";
}

}  // namespace
}  // namespace rules_test

namespace present_test {
namespace {

TEST_F(MainScene, TheGamesSceneShowsItsBannerAndHoldsTheInterstitialUnits) {
    platform::HouseAds& house = *engine->GetHouseAds();
    EXPECT_EQ(house.BannersCreated(), 1);
    auto holders = Scene().FindObjectsOfType<AdSettingsHolder>();
    ASSERT_EQ(holders.size(), 1u);
    EXPECT_FALSE(holders.front()->androidAdUnitId.empty());
    EXPECT_EQ(holders.front()->iosAdUnitId, holders.front()->androidAdUnitId);
    ASSERT_EQ(Scene().FindObjectsOfType<BannerAds>().size(), 1u);
    Seconds(2.0f);
    EXPECT_TRUE(house.BannerShowsAd());
}

}  // namespace
}  // namespace present_test
