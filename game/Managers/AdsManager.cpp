#include "Managers/AdsManager.h"

#include "AdSettingsHolder.h"
#include "GameEngine/Infrastracture/Singletons/SingletonManager.h"
#include "MainThreadManager.h"
#include "TimerInvoker.h"
#include "platform/log.h"
#include "platform/scene.h"

namespace Managers {

using GameEngine::Gameplay::State;
using GameEngine::Infrastracture::Singletons::SingletonManager;

namespace {

platform::AdService* Ads() {
    platform::Scene* scene = SingletonManager::GetScene();
    return scene ? scene->Ads() : nullptr;
}

}  // namespace

void AdsManager::OnSystemReady() {
    platform::AdService* ads = Ads();
    if (!ads) {
        platform::log::Warning(
            "[AdsManager::OnSystemReady] the scene has no ad service; no interstitial is shown");
        return;
    }
    // The callback's thread is the service's choice: all it does is queue the creation for the main thread.
    // The handle is only copied there; it is read on the main thread, where this manager is destroyed.
    platform::Handle<AdsManager> self(this);
    ads->Initialize([self](const platform::AdInitializationStatus&) {
        MainThreadManager::Call([self] {
            if (AdsManager* manager = self.Get())
                manager->CreateInterstitial();
        });
    });
}

void AdsManager::CreateInterstitial() {
    platform::AdService* ads = Ads();
    if (!ads)
        return;
    AdSettingsHolder& settings = AdSettingsHolder::GetInstance();
    interstitial = ads->CreateInterstitial(settings.androidAdUnitId);
}

void AdsManager::OnGameStarted() {
    LoadAd();
}

void AdsManager::LoadAd() {
    if (!interstitial)
        return;
    interstitial->LoadAd(platform::AdRequest::Builder().Build());
}

void AdsManager::OnLevelPassed() {
    ShowAdLater();
}

void AdsManager::OnGameOver() {
    ShowAdLater();
}

void AdsManager::ShowAdLater() {
    platform::Handle<AdsManager> self(this);
    TimerInvoker::Delay(ShowDelay, [self] {
        if (AdsManager* manager = self.Get())
            manager->ShowAd();
    });
}

void AdsManager::ShowAd() {
    if (GameState() == State::Start)
        return;  // a race runs again already
    if (interstitial && interstitial->IsLoaded())
        interstitial->Show();
}

}  // namespace Managers
