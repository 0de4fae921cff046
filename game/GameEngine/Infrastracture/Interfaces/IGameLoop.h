#pragma once

namespace GameEngine::Infrastracture::Interfaces {

/// Marker base of the loop interfaces: a singleton that wants engine events implements one of the
/// interfaces derived from it, and the bootstrap calls it (see BaseInitManager). Inherited virtually,
/// so a class implementing several loop interfaces is still one IGameLoop.
class IGameLoop {
public:
    virtual ~IGameLoop() = default;
};

}  // namespace GameEngine::Infrastracture::Interfaces
