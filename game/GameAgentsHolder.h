// The scene's list of race agents, for the cameras and the panels.
#pragma once

#include <vector>

#include "EnemyControl.h"
#include "GameEngine/Infrastracture/Singletons/SceneSingleton.h"
#include "Gameplay/PlayerControl.h"
#include "platform/handle.h"

/// Every agent of the scene, filled in the scene; no behaviour of its own. Rivals that the live level
/// does not use are listed too (inactive).
class GameAgentsHolder final
    : public GameEngine::Infrastracture::Singletons::SceneSingleton<GameAgentsHolder> {
public:
    platform::Handle<Gameplay::PlayerControl> playerControl;
    std::vector<platform::Handle<EnemyControl>> enemyControls;
};
