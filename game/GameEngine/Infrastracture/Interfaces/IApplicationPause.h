#pragma once

#include "GameEngine/Infrastracture/Interfaces/IGameLoop.h"

namespace GameEngine::Infrastracture::Interfaces {

/// Called by the bootstrap when the application is paused (true) or resumed (false).
class IApplicationPause : public virtual IGameLoop {
public:
    virtual void OnApplicationPause(bool pause) = 0;
};

}  // namespace GameEngine::Infrastracture::Interfaces
