#pragma once

#include "GameEngine/UI/BaseUIManager.h"

namespace Managers {

/// The game's user-interface manager: creates the window of each game state and opens the shop.
class UIManager final : public GameEngine::UI::BaseUIManager {
public:
    UIManager() = default;
};

}  // namespace Managers
