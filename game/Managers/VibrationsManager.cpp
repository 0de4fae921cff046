/*
 * Forwards haptic requests to one owned backend, which the constructor guarantees to exist, so the
 * other methods use it unchecked. Its iOS part is set up before the base init hook and released
 * before the base disposal.
 */
#include "Managers/VibrationsManager.h"

#include "GameEngine/Infrastracture/Singletons/SingletonManager.h"
#include "platform/scene.h"

namespace Managers {

namespace {

// Null when there is no scene yet.
platform::Window* SceneWindow() {
    platform::Scene* scene = GameEngine::Infrastracture::Singletons::SingletonManager::GetScene();
    return scene ? scene->GetWindow() : nullptr;
}

}  // namespace

VibrationsManager::VibrationsManager(std::unique_ptr<platform::Haptics> haptics)
    : _haptics(haptics ? std::move(haptics) : std::make_unique<platform::LocalHaptics>(SceneWindow())) {}

void VibrationsManager::UpdateText() {
    // Skips the setup when the hook runs again on an initialised manager.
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
