/*
 * Subscribes a singleton to the game state during its init hook and passes each change on to the
 * hooks. The subscription comes before the base init, so state hooks can run before OnSystemReady.
 */
#include "GameEngine/Infrastracture/Singletons/SingletonWithGameState.h"

#include "GameEngine/Infrastracture/Singletons/SingletonManager.h"

namespace GameEngine::Infrastracture::Singletons {

using Gameplay::State;

SingletonWithGameState::~SingletonWithGameState() {
    // The handle is empty if the game manager was destroyed earlier, leaving nothing to
    // unsubscribe from.
    if (auto* manager = gameManager.Get())
        manager->gameState.RemoveListener(this, &SingletonWithGameState::OnGameStateChanged);
}

void SingletonWithGameState::UpdateText() {
    // Subscribing again would run every hook twice per change.
    if (!isInited) {
        gameManager = SingletonManager::Get<Gameplay::BaseGameManager>();
        if (gameManager) {
            gameManager->gameState.AddListener(this, &SingletonWithGameState::OnGameStateChanged);
            OnGameStateChanged();
        }
    }
    Singleton::UpdateText();
}

State SingletonWithGameState::GameState() const {
    const auto* manager = gameManager.Get();
    return manager ? manager->gameState.Get() : State::None;
}

void SingletonWithGameState::OnGameStateChanged() {
    RunStateHook(GameState(), "SingletonWithGameState::OnGameStateChanged");
    // If the specific hook moves the state from Start to GameOver, this call receives GameOver.
    OnStateChanged(GameState());
}

}  // namespace GameEngine::Infrastracture::Singletons
