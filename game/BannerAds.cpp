/*
 * Takes the app and banner identifiers from default-built settings on the first frame, initialises
 * the scene's ad service and loads one banner through it. The service is looked up anew for each
 * use, and a scene without one gets a warning instead of a banner. The banner is destroyed before
 * the base cleanup runs.
 */
#include "BannerAds.h"

#include "Managers/AdsSettingsData.h"
#include "platform/engine.h"
#include "platform/log.h"

platform::AdService* BannerAds::Ads() const {
    return GetScene().Ads();
}

void BannerAds::OnFirstFrame() {
    const Managers::AdsSettingsData settings;
    idApp = settings.appId;
    idBanner = settings.bannerAdUnitId;
    if (platform::AdService* ads = Ads()) {
        ads->Initialize(idApp);
        RequestBannerAd();
    } else {
        platform::log::Warning("[BannerAds::OnFirstFrame] the scene has no ad service; no banner is shown");
    }
    // Stands outside the ad branch, so the screen stays on even in a scene without ads.
    if (platform::Engine* engine = GetScene().GetEngine())
        engine->SetSleepTimeout(platform::SleepTimeout::NeverSleep);
    BehaviourExtended::OnFirstFrame();
}

void BannerAds::OnDestroyed() {
    DestroyBannerAd();
    BehaviourExtended::OnDestroyed();
}

void BannerAds::RequestBannerAd() {
    platform::AdService* ads = Ads();
    if (!ads)
        return;
    adBanner = ads->CreateBanner(idBanner, platform::AdSize::Banner(), platform::AdPosition::Bottom);
    adBanner->LoadAd(AdRequestBuild());
}

platform::AdRequest BannerAds::AdRequestBuild() const {
    return platform::AdRequest::Builder().Build();
}

void BannerAds::DestroyBannerAd() {
    if (adBanner)
        adBanner->Destroy();
}
