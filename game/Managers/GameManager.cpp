/*
 * Settles what a hit or a win means and passes the result on, to listeners by event and to other
 * managers by direct call. The manager pointers are fetched once, when the system is ready. A null
 * one only skips its own part, so a win without a money manager still changes the state.
 */
#include "Managers/GameManager.h"

#include "BaseAgentControl.h"
#include "GameEngine/Infrastracture/Singletons/SingletonManager.h"
#include "GameEngine/Infrastracture/Storages/PrefsStorage.h"
#include "Gameplay/PlayerControl.h"
#include "Managers/LevelManager.h"
#include "Managers/MoneyManager.h"
#include "Managers/ProgressManager.h"
#include "Managers/VibrationsManager.h"
#include "platform/log.h"

namespace Managers {

using GameEngine::Infrastracture::Singletons::SingletonManager;

void GameManager::OnSystemReady() {
    _progressManager = SingletonManager::Get<ProgressManager>();
    _levelManager = SingletonManager::Get<LevelManager>();
    _vibrationsManager = SingletonManager::Get<VibrationsManager>();
    _moneyManager = SingletonManager::Get<MoneyManager>();
    BaseGameManager::OnSystemReady();
}

void GameManager::ResetAgent(BaseAgentControl& control) {
    if (dynamic_cast<Gameplay::PlayerControl*>(&control) && _vibrationsManager)
        _vibrationsManager->VibrateFailure();
    OnAgentReset.Invoke(control);
}

void GameManager::WinLevel() {
    Level* level = _levelManager ? _levelManager->CurrentLevel.Get().Get() : nullptr;
    if (!level) {
        platform::log::Error("[GameManager::WinLevel] there is no live level to win");
    } else {
        // The standing a win changes is stored as one: a failed save keeps neither half. The group
        // commits before the state changes, so whoever reacts to LevelPass sees the result stored.
        GameEngine::Infrastracture::Storages::SaveGroup raceResult;
        // With two rivals, the first win leaves 1 and the progress level as it was; the second
        // leaves 0 and raises it. The reward is paid both times.
        level->enemyCount = level->enemyCount - 1;
        if (level->enemyCount <= 0 && _progressManager)
            _progressManager->IncreaseLevel();
        if (_moneyManager)
            _moneyManager->AddMoney(level->moneyReward);
    }
    LevelPass();
}

void GameManager::RestartGame() {
    // Game-over listeners get their turn before the new race; AdsManager::ShowAd later shows
    // nothing if it finds the state at Start.
    GameOver();
    StartGame();
}

}  // namespace Managers
