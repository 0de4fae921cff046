#include "GameEngine/Infrastracture/Singletons/SingletonWithGameState.h"

#include <stdexcept>
#include <string>

#include "GameEngine/Infrastracture/Singletons/SingletonManager.h"

namespace GameEngine::Infrastracture::Singletons {

using Gameplay::State;

SingletonWithGameState::~SingletonWithGameState() {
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
    switch (GameState()) {
        case State::None:
            break;
        case State::Idle:
            OnGameIdle();
            break;
        case State::Start:
            OnGameStarted();
            break;
        case State::GameOver:
            OnGameOver();
            break;
        case State::LevelPass:
            OnLevelPassed();
            break;
        default:
            throw std::out_of_range("[SingletonWithGameState::OnGameStateChanged] game state " +
                                    std::to_string(static_cast<int32_t>(GameState())) + " is out of range");
    }
    OnStateChanged(GameState());
}

}  // namespace GameEngine::Infrastracture::Singletons
