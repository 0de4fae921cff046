/*
 * Turns each haptic type into a short gamepad rumble and plays it through the window. None is
 * dropped before logging, a type without a pulse is dropped after it, and the rest reach the motor
 * only when there is a window with a gamepad.
 */
#include "platform/haptics.h"

#include "platform/log.h"
#include "platform/window.h"

namespace platform {

std::string_view HapticTypeName(HapticType type) {
    switch (type) {
        case HapticType::Selection:
            return "Selection";
        case HapticType::Success:
            return "Success";
        case HapticType::Warning:
            return "Warning";
        case HapticType::Failure:
            return "Failure";
        case HapticType::LightImpact:
            return "LightImpact";
        case HapticType::MediumImpact:
            return "MediumImpact";
        case HapticType::HeavyImpact:
            return "HeavyImpact";
        case HapticType::None:
            return "None";
    }
    // Reached only by a value outside the listed enumerators; without a default label, compilers
    // can warn when a new one is not handled.
    return "Unknown";
}

namespace {

struct Rumble {
    float strength;  // 0…1
    int milliseconds;
};

// A gamepad motor is much coarser than a phone's actuator: impacts are short pulses of rising strength,
// the notification patterns a little longer.
Rumble RumbleFor(HapticType type) {
    switch (type) {
        case HapticType::Selection:
            return {0.15f, 30};
        case HapticType::LightImpact:
            return {0.25f, 50};
        case HapticType::MediumImpact:
            return {0.5f, 80};
        case HapticType::HeavyImpact:
            return {0.8f, 110};
        case HapticType::Success:
            return {0.4f, 150};
        case HapticType::Warning:
            return {0.6f, 200};
        case HapticType::Failure:
            return {0.9f, 260};
        default:
            // Covers None and unlisted types; Haptic takes zero milliseconds to mean no rumble.
            return {0.0f, 0};
    }
}

}  // namespace

void LocalHaptics::Haptic(HapticType type, bool fallbackToRegularVibrate) {
    (void)fallbackToRegularVibrate;  // a gamepad rumble is the only vibration here
    if (type == HapticType::None)
        return;
    // Logged before the gamepad check, so requests show up even on a machine without one.
    log::Info("[Haptics] {0}", HapticTypeName(type));
    const Rumble rumble = RumbleFor(type);
    if (rumble.milliseconds <= 0)
        return;
    if (window_ && window_->HasGamepad())
        window_->Rumble(rumble.strength, rumble.milliseconds);
}

}  // namespace platform
