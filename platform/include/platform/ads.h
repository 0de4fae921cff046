// Advertising behind a small interface: a bottom banner and full-screen interstitials. A phone build binds
// its ad network's SDK to AdService; the shipped service, HouseAds, shows the game's own house ads on the UI
// canvas with a simulated start-up time, load time and fill, so the game runs the same code either way.
#pragma once

#include <cstdint>
#include <functional>
#include <memory>
#include <string>
#include <string_view>

namespace platform {

class Scene;
class Input;
class Clock;
class TimerService;
class ResourceStore;
namespace ui {
class UISystem;
class RectLayout;
}  // namespace ui
namespace detail {
struct HouseAdsCore;
}

/// What the service hands its initialisation callback. The game does not read it.
struct AdInitializationStatus {
    /// True when the service can serve ads.
    bool ready = true;
    std::string description;
};

/// An ad request. The game asks for plain ads: no keywords, no targeting, no extras, so a request built
/// by an empty builder is all there is.
class AdRequest {
public:
    class Builder {
    public:
        /// A new, empty request.
        AdRequest Build() const { return AdRequest{}; }
    };
};

/// A banner's size in device-independent points.
struct AdSize {
    int width = 320;
    int height = 50;
    /// The standard banner: 320×50 points.
    static constexpr AdSize Banner() { return {320, 50}; }
};

enum class AdPosition : uint8_t { Top, Bottom };

/// A banner view made by AdService::CreateBanner: on screen from its first ad to Destroy (or the end of the
/// object). Main thread only.
class BannerView {
public:
    virtual ~BannerView() = default;
    /// Starts fetching an ad; the banner shows it once it arrives. Returns at once.
    virtual void LoadAd(const AdRequest& request) = 0;
    /// Takes the banner off the screen for good; later calls do nothing.
    virtual void Destroy() = 0;
};

/// A full-screen ad made by AdService::CreateInterstitial. One object serves any number of ads: load, show,
/// load again. Main thread only.
class InterstitialAd {
public:
    virtual ~InterstitialAd() = default;
    /// Starts fetching an ad in the background; returns at once. A load while one is under way starts
    /// over; a load while an ad shows fetches the next one.
    virtual void LoadAd(const AdRequest& request) = 0;
    /// True only while an ad has arrived and has not been shown yet.
    virtual bool IsLoaded() const = 0;
    /// Shows the loaded ad over everything until the player closes it; that ad is then used up. Without a
    /// loaded ad (or while one shows) nothing happens.
    virtual void Show() = 0;
};

/// The ad network's SDK as the game uses it. Main thread only, except where an operation says otherwise.
class AdService {
public:
    using InitializationCallback = std::function<void(const AdInitializationStatus&)>;

    virtual ~AdService() = default;
    /// Starts the service for the app `appId` (in the service's own identifier form); returns at once.
    virtual void Initialize(std::string_view appId) = 0;
    /// Starts the service if it has not started and calls `onComplete` once, when initialisation has
    /// completed, on a thread of the service's choosing: never assume the main thread, and hand anything
    /// that touches game state or scene objects to the main thread. An empty callback is logged and dropped.
    virtual void Initialize(InitializationCallback onComplete) = 0;
    /// A banner for the ad unit `adUnitId` at the screen's top or bottom edge; it shows no ad until a load
    /// brings one.
    virtual std::unique_ptr<BannerView> CreateBanner(std::string_view adUnitId, AdSize size,
                                                     AdPosition position) = 0;
    /// An interstitial for the ad unit `adUnitId`, with no ad loaded.
    virtual std::unique_ptr<InterstitialAd> CreateInterstitial(std::string_view adUnitId) = 0;
};

/// The house-ad service's knobs. Values outside their ranges are replaced by the defaults (logged).
struct HouseAdSettings {
    /// Seconds from the first Initialize (or load) until initialisation completes.
    float initializationDelaySeconds = 1.0f;
    /// Seconds from a load request until its ad arrives (never before initialisation has completed).
    float loadLatencySeconds = 1.5f;
    /// The share of loads that bring an ad, 0…1; the others arrive empty. House ads always have one.
    float fillRate = 1.0f;
    /// Seconds an interstitial shows before its close button works; the button counts them down.
    float closeDelaySeconds = 3.0f;
};

/// The shipped ad service: the game's own ads, drawn on the UI canvas, with the timing and fill of a real
/// network.
///
/// - Initialisation completes `initializationDelaySeconds` after it starts, on a worker thread of the timer
///   service, where each initialisation callback is called.
/// - A load's ad arrives `loadLatencySeconds` after the request, or when initialisation completes if that
///   is later; whether it brings an ad is drawn at the request from the service's own generator, seeded
///   with the run's seed, so a headless run repeats. Times are read on the run's Clock.
/// - A bottom banner is a strip across the bottom of the screen, `BannerHeight` canvas units high, on a
///   canvas of its own above every game canvas (it stays visible over the shop). From its creation to its
///   destruction the UI keeps the strip free (UISystem::SetBottomInset): the 3D view keeps the whole window
///   and the UI's controls sit above the strip. The strip shows the house ad once one has arrived.
/// - An interstitial shows as the topmost canvas over the whole screen, promoting the garage. Its close
///   button counts down `closeDelaySeconds` and then closes it when pressed. While it shows it takes every
///   press (nothing below is hit), every input axis reads 0 (Input::SetAxesBlocked) and presses held when
///   it came up are let go; the game's state and clock run on. Closing it removes the overlay.
///
/// Objects it made stay safe to use after it is gone (they do nothing then). Main thread only.
class HouseAds final : public AdService {
public:
    /// Canvas units of the banner strip: 50 points of a 360-point-wide phone on the 1080-unit canvas.
    static constexpr float BannerHeight = 150;
    /// Sorting orders of the banner and interstitial canvases: above any canvas the game makes.
    static constexpr int BannerSortingOrder = 30000;
    static constexpr int InterstitialSortingOrder = 32000;

    /// Every reference must outlive this service; `resources` (may be nullptr) supplies the icons.
    HouseAds(Scene& scene, ui::UISystem& ui, Input& input, const Clock& clock, TimerService& timers,
             ResourceStore* resources, HouseAdSettings settings = {}, uint64_t seed = 1);
    ~HouseAds() override;
    HouseAds(const HouseAds&) = delete;
    HouseAds& operator=(const HouseAds&) = delete;

    void Initialize(std::string_view appId) override;
    void Initialize(InitializationCallback onComplete) override;
    std::unique_ptr<BannerView> CreateBanner(std::string_view adUnitId, AdSize size,
                                             AdPosition position) override;
    std::unique_ptr<InterstitialAd> CreateInterstitial(std::string_view adUnitId) override;

    /// Once per frame (the engine): shows banner ads that have arrived and runs the close button's countdown.
    void Update();

    const HouseAdSettings& Settings() const;

    // --- what is on screen, for drivers and tests --------------------------------------------------------
    /// True while an interstitial shows.
    bool InterstitialShowing() const;
    /// Interstitials shown since the service started.
    int InterstitialsShown() const;
    /// The showing interstitial's close button (press it with UISystem::Tap); nullptr while none shows.
    const ui::RectLayout* InterstitialCloseButton() const;
    /// True once the showing interstitial's countdown is over and its close button closes it.
    bool InterstitialClosable() const;
    /// Banners created since the service started, and banners on screen now (created, not destroyed).
    int BannersCreated() const;
    int BannerCount() const;
    /// True while a banner shows an ad.
    bool BannerShowsAd() const;

private:
    std::shared_ptr<detail::HouseAdsCore> core_;
};

}  // namespace platform
