/*
 * Ties a scene behaviour's start-up to the registry and then to the game state. The first frame
 * leads to OnSystemReady, directly or through a queued callback, and that subscribes to the
 * manager's gameState. From then on changes arrive through the listeners until RemoveAllListeners
 * takes them off, with _isReady telling it whether there was a subscription to undo.
 */
#include "GameEngine/Infrastracture/BehaviourExtended.h"

#include "GameEngine/Gameplay/BaseInitManager.h"
#include "GameEngine/Infrastracture/Singletons/SingletonManager.h"

namespace GameEngine::Infrastracture {

using Gameplay::State;

BehaviourExtended::~BehaviourExtended() {
    // Also covers a subclass whose OnDestroyed override does not call the base version.
    RemoveAllListeners();
}

void BehaviourExtended::OnFirstFrame() {
    if (Gameplay::BaseInitManager::IsInited()) {
        OnSystemReady();
        return;
    }
    // Held through a handle: a behaviour destroyed before the registry completes is skipped.
    platform::Handle<BehaviourExtended> self(this);
    Gameplay::BaseInitManager::onSingletonsInited.Add([self] {
        if (BehaviourExtended* b = self.Get())
            b->OnSystemReady();
    });
}

void BehaviourExtended::OnDestroyed() {
    RemoveAllListeners();
}

void BehaviourExtended::OnSystemReady() {
    _isReady = true;
    gameManager = Singletons::SingletonManager::Get<Gameplay::BaseGameManager>();
    if (!gameManager)
        return;
    gameManager->gameState.AddListener(this, &BehaviourExtended::OnGameStateChanged);
    gameManager->gameState.AddListener(this, &BehaviourExtended::OnStateChanged);
    // The listeners only hear later changes, so the state already in force is handled here.
    OnGameStateChanged();
}

void BehaviourExtended::RemoveAllListeners() {
    if (!_isReady)
        return;
    // The handle reads empty if the manager was destroyed first, and its listeners went with it.
    auto* manager = gameManager.Get();
    if (!manager)
        return;
    manager->gameState.RemoveListener(this, &BehaviourExtended::OnGameStateChanged);
    manager->gameState.RemoveListener(this, &BehaviourExtended::OnStateChanged);
}

State BehaviourExtended::GameState() const {
    const auto* manager = gameManager.Get();
    return manager ? manager->gameState.Get() : State::None;
}

void BehaviourExtended::OnGameStateChanged() {
    RunStateHook(GameState(), "BehaviourExtended::OnGameStateChanged");
}

}  // namespace GameEngine::Infrastracture
