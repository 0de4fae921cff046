#pragma once

#include "GameEngine/Infrastracture/Interfaces/IGameLoop.h"

namespace GameEngine::Infrastracture::Interfaces {

/// Called by the bootstrap on every fixed physics step (0.02 s), on the main thread.
class IFixedUpdate : public virtual IGameLoop {
public:
    virtual void FixedUpdate() = 0;
};

}  // namespace GameEngine::Infrastracture::Interfaces
