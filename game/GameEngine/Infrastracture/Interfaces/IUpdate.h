#pragma once

#include "GameEngine/Infrastracture/Interfaces/IGameLoop.h"

namespace GameEngine::Infrastracture::Interfaces {

/// Called by the bootstrap on every rendered frame, on the main thread.
class IUpdate : public virtual IGameLoop {
public:
    virtual void Update() = 0;
};

}  // namespace GameEngine::Infrastracture::Interfaces
