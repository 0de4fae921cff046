#pragma once

#include <memory>

#include "GameEngine/Infrastracture/Singletons/SingletonWithGameState.h"
#include "platform/ads.h"

namespace Managers {

/// The interstitial advertisement: loaded when a race starts, shown half a second after it ends (won or
/// lost) when it has arrived. One interstitial object serves every race. Created last by the bootstrap.
class AdsManager final : public GameEngine::Infrastracture::Singletons::SingletonWithGameState {
public:
    /// Seconds from the end of a race to ShowAd.
    static constexpr float ShowDelay = 0.5f;

    /// The interstitial; empty until the ad service reports that its initialisation has completed.
    std::unique_ptr<platform::InterstitialAd> interstitial;

    /// Creates the interstitial with the scene's AdSettingsHolder.androidAdUnitId. Main thread.
    void CreateInterstitial();
    /// Loads the interstitial with a plain request; nothing before it exists.
    void LoadAd();
    /// Shows the interstitial when it exists and has an ad loaded, and no race has started since this
    /// race ended (a restart, or the next race started within the half second: the ad would cover a
    /// running race).
    void ShowAd();

protected:
    /// Initialises the ad service. Its completion callback comes on a thread of the service's choosing and
    /// only hands CreateInterstitial to the main thread (MainThreadManager::Call), which looks the scene's
    /// AdSettingsHolder up; a callback that comes after this manager is gone does nothing.
    void OnSystemReady() override;
    /// LoadAd().
    void OnGameStarted() override;
    /// ShowAd() ShowDelay seconds later (TimerInvoker::Delay), on the main thread.
    void OnLevelPassed() override;
    void OnGameOver() override;

private:
    void ShowAdLater();
};

}  // namespace Managers
