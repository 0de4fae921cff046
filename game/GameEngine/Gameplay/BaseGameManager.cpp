#include "GameEngine/Gameplay/BaseGameManager.h"

#include "TimerInvoker.h"
#include "platform/log.h"

namespace GameEngine::Gameplay {

void BaseGameManager::StartGame() {
    gameState.Set(State::Start);
}
void BaseGameManager::GameOver() {
    gameState.Set(State::GameOver);
}
void BaseGameManager::LevelPass() {
    gameState.Set(State::LevelPass);
}

void BaseGameManager::OnSystemReady() {
    // The delivery may come after this manager is gone (a run torn down early): the handle tells.
    platform::Handle<BaseGameManager> self(this);
    TimerInvoker::Delay(0.1f, [self] {
        if (BaseGameManager* manager = self.Get())
            manager->gameState.Set(State::Idle);
    });
    gameState.AddListener(this, &BaseGameManager::OnStateChanged);
}

void BaseGameManager::Dispose() {
    gameState.RemoveListener(this, &BaseGameManager::OnStateChanged);
    Singleton::Dispose();
}

void BaseGameManager::OnStateChanged(State newState) {
    platform::log::Info("New game state: {0}", newState);
}

}  // namespace GameEngine::Gameplay
