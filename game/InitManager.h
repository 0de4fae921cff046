// The game's bootstrap: the scene behaviour of "Scenes/Main" that creates the game's singletons.
#pragma once

#include "GameEngine/Gameplay/BaseInitManager.h"

/// Creates the game's singletons in their fixed order, each registered before the next is created, then
/// completes the registry (BaseInitManager::InitSingletons). The order matters: the game manager comes
/// first because every SingletonWithGameState looks it up in its init hook.
class InitManager final : public GameEngine::Gameplay::BaseInitManager {
protected:
    void InitSingletons() override;
};
