#pragma once

#include "GameEngine/UI/BaseUIManager.h"

namespace Managers {

/// The game's user-interface manager: creates the window of each game state on the Foreground layer and
/// opens the garage shop.
///
/// A window is created on every entry into Idle, Start, GameOver and LevelPass, also while an older one of
/// its kind still exists; the manager never hides or destroys windows (each hides itself when the state
/// moves on). Main thread only.
class UIManager final : public GameEngine::UI::BaseUIManager {
public:
    UIManager() = default;

    /// Creates the shop window at the top level of the scene, outside every layer, listens to its Hidden
    /// event and deactivates the Foreground layer root until then. When no shop window can be created
    /// (missing template, logged by the factory) the Foreground stays as it is: nothing would ever show it
    /// again.
    void OpenShop();
    /// The shop window was hidden: the Foreground layer root is active again.
    void OnShopHidden();

protected:
    void OnGameIdle() override;
    void OnGameStarted() override;
    void OnGameOver() override;
    void OnLevelPassed() override;
};

}  // namespace Managers
