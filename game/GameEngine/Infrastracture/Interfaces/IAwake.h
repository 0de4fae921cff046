#pragma once

#include "GameEngine/Infrastracture/Interfaces/IGameLoop.h"

namespace GameEngine::Infrastracture::Interfaces {

/// Called once by the bootstrap, on the main thread, right after every singleton is ready.
class IAwake : public virtual IGameLoop {
public:
    virtual void Awake() = 0;
};

}  // namespace GameEngine::Infrastracture::Interfaces
