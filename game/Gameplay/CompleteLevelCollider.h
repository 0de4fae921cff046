#pragma once

#include "GameEngine/Infrastracture/BehaviourExtended.h"
#include "platform/handle.h"
#include "platform/physics.h"

namespace Managers {
class GameManager;
}

namespace Gameplay {

/// The finish line. The first car to cross it while the game state is Start decides the race: the
/// player's car wins the level part (GameManager::WinLevel), a rival ends the race lost (GameOver). Every
/// later crossing finds the state moved on and changes nothing, also within the same physics step.
class CompleteLevelCollider final : public GameEngine::Infrastracture::BehaviourExtended {
public:
    void OnZoneEnter(platform::Collider& other) override;

protected:
    void OnSystemReady() override;

private:
    platform::Handle<Managers::GameManager> _gameManager;
};

}  // namespace Gameplay
