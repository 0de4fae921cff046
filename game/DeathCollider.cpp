/*
 * Sends both zone entries and solid contacts down one path, TryResetAgent, which has the game
 * manager reset the touched agent and then stops the obstacle this collider belongs to. The
 * manager is looked up once in OnSystemReady, and its handle is checked again on each touch.
 */
#include "DeathCollider.h"

#include "BaseAgentControl.h"
#include "GameEngine/Extensions/SceneObjectExtentions.h"
#include "GameEngine/Infrastracture/Singletons/SingletonManager.h"
#include "Managers/GameManager.h"
#include "Obstacle.h"

using GameEngine::Extensions::SceneObjectExtentions;
using GameEngine::Gameplay::State;

void DeathCollider::OnSystemReady() {
    _gameManager = GameEngine::Infrastracture::Singletons::SingletonManager::Get<Managers::GameManager>();
    BehaviourExtended::OnSystemReady();
}

void DeathCollider::OnZoneEnter(platform::Collider& other) {
    TryResetAgent(other.Object());
}

void DeathCollider::OnContact(const platform::Contact& contact) {
    TryResetAgent(contact.OtherObject());
}

void DeathCollider::TryResetAgent(platform::SceneObject& agentObject) {
    // The order matters: GameState() is read only once IsReady() holds.
    if (!IsReady() || GameState() != State::Start)
        return;
    Managers::GameManager* manager = _gameManager.Get();
    BaseAgentControl* agent = SceneObjectExtentions::Get<BaseAgentControl>(agentObject, true);
    if (!manager || !agent)
        return;
    manager->ResetAgent(*agent);
    TryStopObstacle();
}

void DeathCollider::TryStopObstacle() {
    if (Obstacle* obstacle = SceneObjectExtentions::Get<Obstacle>(Object(), true))
        obstacle->Stop();
}
