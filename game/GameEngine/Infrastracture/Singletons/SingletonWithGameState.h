#pragma once

#include "GameEngine/Gameplay/BaseGameManager.h"
#include "GameEngine/Gameplay/GameStateHooks.h"
#include "GameEngine/Gameplay/State.h"
#include "GameEngine/Infrastracture/Singletons/Singleton.h"
#include "platform/handle.h"

namespace GameEngine::Infrastracture::Singletons {

/// A manager that reacts to the game state through per-state hooks.
///
/// Its init hook looks up the game manager (so the game manager must be registered first), listens to
/// gameState without argument and runs the hooks once for the current state. On every change the
/// specific hook runs first (OnGameIdle, OnGameStarted, OnGameOver, OnLevelPassed; nothing for None),
/// then OnStateChanged with the state read again after the specific hook returned. A state outside the
/// enumeration throws std::out_of_range. The listener stays for the singleton's life and is removed when
/// it is destroyed.
class SingletonWithGameState : public Singleton, protected Gameplay::GameStateHooks {
public:
    ~SingletonWithGameState() override;

    /// 1. gameManager = SingletonManager::Get<BaseGameManager>(); 2. listen to its gameState; 3. the hooks
    /// for the current state once; 4. Singleton::UpdateText(). A second call only writes Singleton's
    /// "already inited" line. Without a game manager (error line of Get) steps 2 and 3 are skipped.
    void UpdateText() override;

protected:
    SingletonWithGameState() = default;

    /// The current value of gameManager->gameState; None without a game manager.
    Gameplay::State GameState() const;

    virtual void OnStateChanged(Gameplay::State state) { (void)state; }

    platform::Handle<Gameplay::BaseGameManager> gameManager;

private:
    void OnGameStateChanged();
};

}  // namespace GameEngine::Infrastracture::Singletons
