#pragma once

#include "GameEngine/Infrastracture/Interfaces/IGameLoop.h"

namespace GameEngine::Infrastracture::Interfaces {

/// Called by the bootstrap when the application quits.
class IQuit : public virtual IGameLoop {
public:
    virtual void OnApplicationQuit() = 0;
};

}  // namespace GameEngine::Infrastracture::Interfaces
