// The interstitial's ad unit identifiers, as the scene sets them.
#pragma once

#include <string>

#include "GameEngine/Infrastracture/Singletons/SceneSingleton.h"

/// Holds the interstitial ad unit identifiers for the two phone platforms; one per scene
/// (AdSettingsHolder::GetInstance). The game creates its interstitial with androidAdUnitId on every
/// platform; iosAdUnitId is kept for a build that tells them apart.
class AdSettingsHolder final
    : public GameEngine::Infrastracture::Singletons::SceneSingleton<AdSettingsHolder> {
public:
    static constexpr const char* DefaultAdUnitId = "holdrace-house/interstitial-garage";

    std::string androidAdUnitId = DefaultAdUnitId;
    /// The same identifier as androidAdUnitId unless the scene says otherwise.
    std::string iosAdUnitId = DefaultAdUnitId;
};
