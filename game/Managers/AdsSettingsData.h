#pragma once

#include <string>

#include "GameEngine/Infrastracture/Singletons/BaseSingletonSettingsData.h"

namespace Managers {

/// The advertising identifiers of the app and of its banner, set in code, in the form of the ad service the
/// game ships with (its house ads). A build for an ad network puts that network's identifiers here. The
/// interstitial's identifiers are set on the scene's AdSettingsHolder.
class AdsSettingsData final : public GameEngine::Infrastracture::Singletons::BaseSingletonSettingsData {
public:
    std::string appId = "holdrace-house~app";
    std::string bannerAdUnitId = "holdrace-house/banner-bottom";
};

}  // namespace Managers
