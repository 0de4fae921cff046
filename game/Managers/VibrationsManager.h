#pragma once

#include <memory>

#include "GameEngine/Infrastracture/Singletons/Singleton.h"
#include "platform/haptics.h"

namespace Managers {

/// Plays the game's two haptic patterns: a medium impact when the ultimate ability activates and the
/// failure pattern when the player's car is hit. Every call plays one haptic; there is no rate limit.
class VibrationsManager final : public GameEngine::Infrastracture::Singletons::Singleton {
public:
    /// Uses `haptics` (when none is given, the shipped LocalHaptics on the window of the bootstrap's scene:
    /// log lines, and gamepad rumble where there is a window).
    explicit VibrationsManager(std::unique_ptr<platform::Haptics> haptics = nullptr);

    /// Initialises the haptics library's iOS haptics, then the base init hook.
    void UpdateText() override;
    /// Releases the iOS haptics, then the base disposal.
    void Dispose() override;

    /// Medium impact (haptic type 5).
    void VibrateMedium();
    /// Failure (haptic type 3).
    void VibrateFailure();

private:
    std::unique_ptr<platform::Haptics> _haptics;
};

}  // namespace Managers
