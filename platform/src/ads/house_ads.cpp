/*
 * Serves banner and interstitial ads built from local scene objects, with a start-up delay, a
 * loading time and a fill rate taken from the settings. HouseAds is a thin front over one
 * HouseAdsCore, which the ads reach through weak references while the core points back at them
 * with raw pointers that they clear themselves. A load request only records an arrival time and a
 * random outcome. Banners act on it in a later Update, while an interstitial compares it with the
 * clock when IsLoaded or Show is called. Update must run regularly, since it also drives the close
 * countdown.
 */
#include <algorithm>
#include <cmath>
#include <random>
#include <utility>
#include <vector>

#include "ads/house_ad_views.h"
#include "platform/ads.h"
#include "platform/clock.h"
#include "platform/input.h"
#include "platform/log.h"
#include "platform/timers.h"
#include "platform/ui.h"

namespace platform {

namespace detail {

class HouseBanner;
class HouseInterstitial;

/// One load request: when its ad arrives and whether it brings one.
struct AdLoad {
    // False until the first request, so a default AdLoad never arrives; a banner clears it again
    // once it has handled the result.
    bool requested = false;
    int64_t arrivesAtNs = 0;
    // Drawn at the moment of the request, but it means nothing to callers until the arrival time
    // has passed.
    bool filled = false;
};

/// The service's state, shared with the banners and interstitials it made (they keep a weak reference and
/// do nothing once it is gone). Main thread only; initialisation callbacks run on timer workers and touch
/// none of it.
struct HouseAdsCore {
    HouseAdsCore(Scene& s, ui::UISystem& u, Input& i, const Clock& c, TimerService& t, ResourceStore* r,
                 HouseAdSettings settings, uint64_t seed)
        : scene(s), ui(u), input(i), clock(c), timers(t), sprites(r), settings(settings), random(seed) {}

    Scene& scene;
    ui::UISystem& ui;
    Input& input;
    const Clock& clock;
    TimerService& timers;
    HouseAdSprites sprites;
    HouseAdSettings settings;
    std::mt19937_64 random;  // the service's own: drawing here never moves the game's generator

    bool started = false;
    // Valid only after Start; Request and Initialize both call Start before reading it.
    int64_t readyAtNs = 0;
    std::vector<Timer> initTimers;
    // Raw pointers: a banner adds itself in its constructor and leaves in Destroy, which its
    // destructor also runs, so no entry outlives its object.
    std::vector<HouseBanner*> banners;  // alive, creation order
    int bannersCreated = 0;
    // At most one at a time. It is null when no overlay is up, and Close clears it only for the
    // interstitial it points to.
    HouseInterstitial* showing = nullptr;
    int interstitialsShown = 0;
    bool cancelPointers = false;

    // Rounds to whole microseconds first, so a float setting gives the time it was written as:
    // 0.05f is slightly above 0.05, yet becomes 50000 µs and so exactly 50,000,000 ns.
    static int64_t Ns(float seconds) { return std::llround(static_cast<double>(seconds) * 1e6) * 1000; }

    // Only the first call fixes the ready time; later calls leave it alone, so initialising again
    // never postpones loads.
    void Start() {
        if (started)
            return;
        started = true;
        readyAtNs = clock.NowNs() + Ns(settings.initializationDelaySeconds);
    }

    // Starts the service if nobody has, so a load needs no Initialize before it. The ad arrives
    // after its own latency but not before the service is ready: with a 1 s start-up and 0.3 s
    // latency, a request at 0 s arrives at 1 s and one at 2 s arrives at 2.3 s.
    AdLoad Request() {
        Start();
        AdLoad load;
        load.requested = true;
        load.arrivesAtNs = std::max(readyAtNs, clock.NowNs() + Ns(settings.loadLatencySeconds));
        // The top 53 of 64 random bits fill a double's precision exactly, and the result stays
        // below 1. So a fillRate of 1 always fills and 0 never does.
        const double draw = static_cast<double>(random() >> 11) * 0x1.0p-53;  // [0, 1)
        load.filled = draw < static_cast<double>(settings.fillRate);
        return load;
    }

    bool Arrived(const AdLoad& load) const { return load.requested && clock.NowNs() >= load.arrivesAtNs; }

    // Defined below both ad classes, because its body and that of Update call their members.
    void UpdateInset();
    void Update();
};

class HouseBanner final : public BannerView {
public:
    HouseBanner(const std::shared_ptr<HouseAdsCore>& core, std::string unitId, AdPosition position)
        : core_(core), unitId_(std::move(unitId)), position_(position) {
        parts_ = BuildBanner(core->scene, core->sprites, position);
        core->banners.push_back(this);
        ++core->bannersCreated;
        // The inset is reserved from creation, not from the ad's arrival, so the layout does not
        // jump when the ad appears.
        core->UpdateInset();
    }
    ~HouseBanner() override { Destroy(); }

    void LoadAd(const AdRequest&) override {
        auto core = core_.lock();
        if (!core || destroyed_)
            return;
        load_ = core->Request();
    }

    // Safe to repeat: the flag lets only the first call through, and the destructor relies on that
    // after an explicit Destroy. When the core is already gone, only the banner's own flags
    // change.
    void Destroy() override {
        if (destroyed_)
            return;
        destroyed_ = true;
        showsAd_ = false;
        auto core = core_.lock();
        if (!core)
            return;
        if (SceneObject* root = parts_.root.Get())
            core->scene.Destroy(*root);
        // Must come before UpdateInset, which would otherwise still count this banner and keep the
        // bottom strip reserved.
        std::erase(core->banners, this);
        core->UpdateInset();
    }

    /// Shows the ad once it has arrived.
    void Update(HouseAdsCore& core) {
        if (!core.Arrived(load_))
            return;
        // Each request is handled once; without this the result would be logged or shown again at
        // every update. An unfilled reload leaves an ad that is already on screen in place.
        load_.requested = false;
        if (!load_.filled) {
            log::Info("[HouseAds] banner {0}: no ad this time", unitId_);
            return;
        }
        if (SceneObject* creative = parts_.creative.Get())
            creative->SetActive(true);
        showsAd_ = parts_.creative.Get() != nullptr;
    }

    AdPosition Position() const { return position_; }
    bool ShowsAd() const { return showsAd_; }

private:
    std::weak_ptr<HouseAdsCore> core_;
    std::string unitId_;
    AdPosition position_;
    BannerParts parts_;
    AdLoad load_;
    bool destroyed_ = false;
    bool showsAd_ = false;
};

class HouseInterstitial final : public InterstitialAd {
public:
    HouseInterstitial(const std::shared_ptr<HouseAdsCore>& core, std::string unitId)
        : core_(core), unitId_(std::move(unitId)) {}
    ~HouseInterstitial() override { Close(); }

    // Allowed while this ad is on screen, because Show has already cleared load_: the next ad can
    // load behind the current one. A new request replaces a pending one.
    void LoadAd(const AdRequest&) override {
        if (auto core = core_.lock())
            load_ = core->Request();
    }

    bool IsLoaded() const override {
        auto core = core_.lock();
        return core && load_.filled && core->Arrived(load_);
    }

    // Refuses with a warning when any interstitial is up or no filled ad has arrived. Otherwise it
    // uses up the ad, builds the overlay and blocks the input axes until Close.
    void Show() override {
        auto core = core_.lock();
        if (!core)
            return;
        if (core->showing) {
            log::Warning(
                "[HouseAds] interstitial {0}: an interstitial is showing already; nothing more is shown",
                unitId_);
            return;
        }
        if (!IsLoaded()) {
            log::Warning("[HouseAds] interstitial {0}: no ad is loaded; nothing is shown", unitId_);
            return;
        }
        load_ = {};  // this ad is used up
        parts_ = BuildInterstitial(core->scene, core->sprites);
        shownAtNs_ = core->clock.NowNs();
        closable_ = false;
        if (ui::Button* button = parts_.closeButton.Get())
            closeListener_ = button->onClick.AddListener([this] { Close(); });
        // Set before UpdateCountdown below, which may call Close, and Close does nothing unless
        // this interstitial is the one showing.
        core->showing = this;
        ++core->interstitialsShown;
        core->input.SetAxesBlocked(true);
        core->cancelPointers = true;  // at the service's update, outside any pointer handler
        if (ui::InputField* field = core->ui.FocusedField())
            field->Unfocus();
        UpdateCountdown(*core);
        log::Info("[HouseAds] interstitial {0} shown ({1} so far)", unitId_, core->interstitialsShown);
    }

    /// Takes the overlay off the screen and gives input back; nothing when it is not showing.
    void Close() {
        auto core = core_.lock();
        if (!core || core->showing != this)
            return;
        // Cleared first, so a nested or repeated call returns at the check above.
        core->showing = nullptr;
        core->input.SetAxesBlocked(false);
        if (ui::Button* button = parts_.closeButton.Get())
            button->onClick.RemoveListener(closeListener_);  // the button outlives this until the frame ends
        if (SceneObject* root = parts_.root.Get())
            core->scene.Destroy(*root);
        parts_ = {};
        log::Info("[HouseAds] interstitial {0} closed", unitId_);
    }

    // Measures from shownAtNs_ on the service's clock, so the engine's time scale does not stretch
    // the wait. Seconds are rounded up: with a 5 s delay, 1.2 s after showing 3.8 s are left and 4
    // is displayed. The 1e-9 tolerance absorbs floating-point error, so a hair over 3 s still
    // reads 3 and not 4.
    void UpdateCountdown(HouseAdsCore& core) {
        const double left =
            core.settings.closeDelaySeconds - static_cast<double>(core.clock.NowNs() - shownAtNs_) * 1e-9;
        const bool closable = left <= 1e-9;
        const int seconds = closable ? 0 : static_cast<int>(std::ceil(left - 1e-9));
        ShowCountdown(parts_, seconds, closable);
        closable_ = closable;
        if (!parts_.root.Get())
            Close();  // the overlay was destroyed from outside: the ad is over
    }

    const InterstitialParts& Parts() const { return parts_; }
    bool Closable() const { return closable_; }

private:
    std::weak_ptr<HouseAdsCore> core_;
    std::string unitId_;
    AdLoad load_;
    InterstitialParts parts_;
    int64_t shownAtNs_ = 0;
    BoundEvent<>::ListenerId closeListener_ = 0;
    bool closable_ = false;
};

void HouseAdsCore::UpdateInset() {
    const bool bottom = std::any_of(banners.begin(), banners.end(),
                                    [](const HouseBanner* b) { return b->Position() == AdPosition::Bottom; });
    // One strip's height however many bottom banners exist; top banners do not count.
    ui.SetBottomInset(bottom ? HouseAds::BannerHeight : 0.0f);
}

void HouseAdsCore::Update() {
    // Nothing reached from a banner's Update may create or destroy a banner, since that would
    // change the vector during this loop.
    for (HouseBanner* banner : banners) banner->Update(*this);
    if (cancelPointers) {
        cancelPointers = false;
        ui.CancelPointers();  // a finger that held when the ad came up is let go
    }
    if (showing)
        showing->UpdateCountdown(*this);
}

}  // namespace detail

namespace {

// Replaces each unusable setting with its default and keeps the others. NaN and infinities fail
// the finite test, so the time arithmetic gets only values within 0 to 3600 s.
HouseAdSettings Checked(HouseAdSettings s) {
    const HouseAdSettings defaults;
    auto check = [](float& value, float fallback, float max, const char* name) {
        if (std::isfinite(value) && value >= 0 && value <= max)
            return;
        // Logged before the assignment, so the message shows the rejected value.
        log::Warning("[HouseAds] {0} {1} is outside 0 … {2}; {3} is used", name, value, max, fallback);
        value = fallback;
    };
    check(s.initializationDelaySeconds, defaults.initializationDelaySeconds, 3600,
          "initializationDelaySeconds");
    check(s.loadLatencySeconds, defaults.loadLatencySeconds, 3600, "loadLatencySeconds");
    check(s.fillRate, defaults.fillRate, 1, "fillRate");
    check(s.closeDelaySeconds, defaults.closeDelaySeconds, 3600, "closeDelaySeconds");
    return s;
}

}  // namespace

HouseAds::HouseAds(Scene& scene, ui::UISystem& ui, Input& input, const Clock& clock, TimerService& timers,
                   ResourceStore* resources, HouseAdSettings settings, uint64_t seed)
    : core_(std::make_shared<detail::HouseAdsCore>(scene, ui, input, clock, timers, resources,
                                                   Checked(settings), seed)) {}

// Axes are released here because an interstitial that outlives the service can no longer lock the
// core, and its Close would return without unblocking them.
HouseAds::~HouseAds() {
    for (Timer& timer : core_->initTimers) timer.Dispose();
    if (core_->showing)
        core_->input.SetAxesBlocked(false);
}

void HouseAds::Initialize(std::string_view appId) {
    if (appId.empty())
        log::Warning("[HouseAds] Initialize: the app identifier is empty");
    core_->Start();
}

// Starts the service even when the callback is empty. The wait is what remains until readyAtNs:
// 1,500,001 ns becomes 2 ms, and a moment already past becomes 0.
void HouseAds::Initialize(InitializationCallback onComplete) {
    core_->Start();
    if (!onComplete) {
        log::Error("[HouseAds] Initialize: the completion callback is empty; it is dropped");
        return;
    }
    // whole milliseconds, rounded up: the callback never comes before the moment loads count as ready
    const int64_t dueMs =
        std::max<int64_t>(0, (core_->readyAtNs - core_->clock.NowNs() + 999'999) / 1'000'000);
    // The callback runs on the timer's worker thread, as a network SDK calls back on a thread of its own;
    // it shares nothing with the service.
    core_->initTimers.push_back(core_->timers.Create(
        [callback = std::move(onComplete)] {
            callback(AdInitializationStatus{true, "house ads ready"});
        },
        dueMs, 0));
}

// The size is only checked, never used for the layout. Empty identifiers and bad sizes give a
// warning, and a banner is still made.
std::unique_ptr<BannerView> HouseAds::CreateBanner(std::string_view adUnitId, AdSize size,
                                                   AdPosition position) {
    if (adUnitId.empty())
        log::Warning("[HouseAds] CreateBanner: the ad unit identifier is empty");
    if (size.width <= 0 || size.height <= 0)
        log::Warning("[HouseAds] CreateBanner: the size {0}×{1} is not a size; the standard banner is shown",
                     size.width, size.height);
    return std::make_unique<detail::HouseBanner>(core_, std::string(adUnitId), position);
}

std::unique_ptr<InterstitialAd> HouseAds::CreateInterstitial(std::string_view adUnitId) {
    if (adUnitId.empty())
        log::Warning("[HouseAds] CreateInterstitial: the ad unit identifier is empty");
    return std::make_unique<detail::HouseInterstitial>(core_, std::string(adUnitId));
}

void HouseAds::Update() {
    core_->Update();
}

const HouseAdSettings& HouseAds::Settings() const {
    return core_->settings;
}

bool HouseAds::InterstitialShowing() const {
    return core_->showing != nullptr;
}

int HouseAds::InterstitialsShown() const {
    return core_->interstitialsShown;
}

// Null when nothing is showing or the button's object is gone. The overlay is destroyed on Close,
// so fetch the pointer afresh instead of keeping it.
const ui::RectLayout* HouseAds::InterstitialCloseButton() const {
    return core_->showing ? core_->showing->Parts().close.Get() : nullptr;
}

bool HouseAds::InterstitialClosable() const {
    return core_->showing && core_->showing->Closable();
}

// Counts every banner ever made, including destroyed ones, unlike BannerCount.
int HouseAds::BannersCreated() const {
    return core_->bannersCreated;
}

int HouseAds::BannerCount() const {
    return static_cast<int>(core_->banners.size());
}

bool HouseAds::BannerShowsAd() const {
    return std::any_of(core_->banners.begin(), core_->banners.end(),
                       [](const detail::HouseBanner* b) { return b->ShowsAd(); });
}

}  // namespace platform
