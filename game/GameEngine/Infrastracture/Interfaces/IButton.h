#pragma once

namespace GameEngine::Infrastracture::Interfaces {

/// The action of a clickable button element; the bootstrap never calls it.
class IButton {
public:
    virtual ~IButton() = default;
    virtual void OnClick() = 0;
};

}  // namespace GameEngine::Infrastracture::Interfaces
