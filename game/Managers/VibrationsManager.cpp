#include "Managers/VibrationsManager.h"

namespace Managers {

VibrationsManager::VibrationsManager(std::unique_ptr<platform::Haptics> haptics)
    : _haptics(haptics ? std::move(haptics) : std::make_unique<platform::LocalHaptics>()) {}

void VibrationsManager::UpdateText() {
    if (!isInited)
        _haptics->InitIosHaptics();
    Singleton::UpdateText();
}

void VibrationsManager::Dispose() {
    _haptics->ReleaseIosHaptics();
    Singleton::Dispose();
}

void VibrationsManager::VibrateMedium() {
    _haptics->Haptic(platform::HapticType::MediumImpact, false);
}

void VibrationsManager::VibrateFailure() {
    _haptics->Haptic(platform::HapticType::Failure, false);
}

}  // namespace Managers
