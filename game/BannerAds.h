// The bottom banner advertisement, requested once when the scene starts.
#pragma once

#include <memory>
#include <string>

#include "GameEngine/Infrastracture/BehaviourExtended.h"
#include "platform/ads.h"

/// Puts a standard banner at the bottom of the screen at its first frame and keeps it until it is
/// destroyed; the game never refreshes it. It also keeps the screen on while the game runs.
class BannerAds final : public GameEngine::Infrastracture::BehaviourExtended {
public:
    /// The banner; empty until the first frame.
    std::unique_ptr<platform::BannerView> adBanner;
    /// The app and banner identifiers. The first frame overwrites what the scene set with the built-in
    /// settings (Managers::AdsSettingsData).
    std::string idApp;
    std::string idBanner;

    /// A banner of idBanner, standard size, at the bottom, kept in adBanner and loaded with a plain
    /// request. A banner requested before is destroyed first (the view is replaced).
    void RequestBannerAd();
    /// A new, empty ad request.
    platform::AdRequest AdRequestBuild() const;
    /// Destroys adBanner if there is one.
    void DestroyBannerAd();

protected:
    /// Takes the identifiers from the settings, initialises the ad service with idApp, requests the
    /// banner and sets the screen never to sleep; then the base version.
    void OnFirstFrame() override;
    void OnDestroyed() override;

private:
    platform::AdService* Ads() const;
};
