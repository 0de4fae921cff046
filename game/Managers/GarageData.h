#pragma once

#include "GameEngine/Infrastracture/Singletons/BaseSingletonSettingsData.h"

namespace Managers {

/// Garage tuning, set in code.
class GarageData final : public GameEngine::Infrastracture::Singletons::BaseSingletonSettingsData {
public:
    /// What any car costs in the shop.
    int price = 150;
};

}  // namespace Managers
