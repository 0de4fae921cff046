// Haptic feedback by pattern type, behind a small interface: a phone build binds the device's own
// haptics here; the shipped implementation records each haptic in the log and rumbles a gamepad.
#pragma once

#include <cstdint>
#include <string_view>

namespace platform {

class Window;

/// Haptic patterns, numbered as the phone haptics libraries number them.
enum class HapticType : int32_t {
    Selection = 0,
    Success = 1,
    Warning = 2,
    Failure = 3,
    LightImpact = 4,
    MediumImpact = 5,
    HeavyImpact = 6,
    None = 7,
};

/// The pattern's name ("MediumImpact"); "Unknown" for a number outside the enumeration.
std::string_view HapticTypeName(HapticType type);

/// Plays haptic patterns. Main thread only.
class Haptics {
public:
    virtual ~Haptics() = default;

    /// Prepares the device's haptics engine where the platform has one (iOS); nothing elsewhere.
    /// Playing before it or after ReleaseIosHaptics is allowed and plays nothing that needs it.
    virtual void InitIosHaptics() = 0;
    virtual void ReleaseIosHaptics() = 0;
    /// Plays one pattern at once; calls are not rate-limited. With `fallbackToRegularVibrate`, a device
    /// without haptics vibrates instead. `None` plays nothing.
    virtual void Haptic(HapticType type, bool fallbackToRegularVibrate) = 0;
};

/// The shipped haptics: writes the information line "[Haptics] {0}" (the pattern's name) for every
/// pattern played and, when the window it was given has a rumbling gamepad, rumbles it with a strength
/// and length that follow the pattern. Without a window (headless runs) it only logs.
class LocalHaptics final : public Haptics {
public:
    /// `window` (may be nullptr) must outlive this object.
    explicit LocalHaptics(Window* window = nullptr) : window_(window) {}

    void InitIosHaptics() override {}
    void ReleaseIosHaptics() override {}
    void Haptic(HapticType type, bool fallbackToRegularVibrate) override;

private:
    Window* window_;
};

}  // namespace platform
