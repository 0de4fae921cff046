// The game's bootstrap: the scene behaviour of "Scenes/Main" that creates the game's singletons.
#pragma once

#include "GameEngine/Gameplay/BaseInitManager.h"

namespace GameEngine::Gameplay {
class InGameTimersManager;
}
namespace Managers {
class GameManager;
class InputManager;
class ScoreManager;
class ProgressManager;
class UIManager;
class LevelManager;
class UltimateAbilityManager;
class NickNamesManager;
class SkyBoxManager;
class VibrationsManager;
class GarageManager;
class MoneyManager;
class AnalyticsManager;
class AdsManager;
}  // namespace Managers
class MainThreadManager;

/// Creates the game's singletons in their fixed order (CreationList), each registered before the next is
/// created, then completes the registry (BaseInitManager::InitSingletons). The order matters: the game
/// manager comes first because every SingletonWithGameState looks it up in its init hook.
class InitManager final : public GameEngine::Gameplay::BaseInitManager {
public:
    /// The game's singletons in creation order: the one place the order is written. Test bootstraps create
    /// the same list (CreateSingletons), leaving out what they do not need.
    using CreationList = GameEngine::Gameplay::SingletonList<
        Managers::GameManager, GameEngine::Gameplay::InGameTimersManager, MainThreadManager,
        Managers::InputManager, Managers::ScoreManager, Managers::ProgressManager, Managers::UIManager,
        Managers::LevelManager, Managers::UltimateAbilityManager, Managers::NickNamesManager,
        Managers::SkyBoxManager, Managers::VibrationsManager, Managers::GarageManager, Managers::MoneyManager,
        Managers::AnalyticsManager, Managers::AdsManager>;

protected:
    void InitSingletons() override;
};
