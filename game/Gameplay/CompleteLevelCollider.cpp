/*
 * Reports the race's result to the game manager, whose handle is filled once, before the base
 * class's ready hook runs. Each crossing then passes the readiness, game state and handle checks
 * before the entering object is looked at.
 */
#include "Gameplay/CompleteLevelCollider.h"

#include "EnemyControl.h"
#include "GameEngine/Extensions/SceneObjectExtentions.h"
#include "GameEngine/Infrastracture/Singletons/SingletonManager.h"
#include "Gameplay/PlayerControl.h"
#include "Managers/GameManager.h"

namespace Gameplay {

using GameEngine::Extensions::SceneObjectExtentions;
using GameEngine::Gameplay::State;

void CompleteLevelCollider::OnSystemReady() {
    _gameManager = GameEngine::Infrastracture::Singletons::SingletonManager::Get<Managers::GameManager>();
    BehaviourExtended::OnSystemReady();
}

void CompleteLevelCollider::OnZoneEnter(platform::Collider& other) {
    if (!IsReady() || GameState() != State::Start)
        return;
    Managers::GameManager* manager = _gameManager.Get();
    if (!manager)
        return;
    platform::SceneObject& car = other.Object();
    // An object with neither component may enter the zone too; it leaves the race running.
    if (SceneObjectExtentions::Get<PlayerControl>(car, true)) {
        manager->WinLevel();
    } else if (SceneObjectExtentions::Get<EnemyControl>(car, true)) {
        manager->GameOver();
    }
}

}  // namespace Gameplay
