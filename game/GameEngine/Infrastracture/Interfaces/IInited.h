#pragma once

#include "GameEngine/Infrastracture/Interfaces/IGameLoop.h"

namespace GameEngine::Infrastracture::Interfaces {

/// The one-time initialisation hook (the name does not refer to text). Never called by the bootstrap: a
/// singleton runs its own during creation.
class IInited : public virtual IGameLoop {
public:
    virtual void UpdateText() = 0;
};

}  // namespace GameEngine::Infrastracture::Interfaces
