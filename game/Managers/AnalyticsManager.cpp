/*
 * Turns game-state changes into progression events for the scene's analytics service. The ready
 * step must come first: it fetches the progress manager, and without that pointer both race
 * handlers return before logging or sending. The service is looked up again at each send, so
 * without one the event is dropped silently while the log line still appears.
 */
#include "Managers/AnalyticsManager.h"

#include <fmt/format.h>

#include "GameEngine/Infrastracture/Singletons/SingletonManager.h"
#include "Managers/ProgressManager.h"
#include "platform/analytics.h"
#include "platform/engine.h"
#include "platform/log.h"
#include "platform/scene.h"

namespace Managers {

using GameEngine::Infrastracture::Singletons::SingletonManager;

namespace {

platform::AnalyticsService* Analytics() {
    platform::Scene* scene = SingletonManager::GetScene();
    return scene ? scene->Analytics() : nullptr;
}

void Send(platform::ProgressionStatus status, int32_t level) {
    if (platform::AnalyticsService* analytics = Analytics())
        analytics->AddProgressionEvent(status, platform::ApplicationVersion(),
                                       AnalyticsManager::LevelString(level));
}

}  // namespace

std::string AnalyticsManager::LevelString(int32_t level) {
    return fmt::format("{:05}", level);
}

void AnalyticsManager::OnSystemReady() {
    _progressManager = SingletonManager::Get<ProgressManager>();
    if (platform::AnalyticsService* analytics = Analytics())
        analytics->Initialize();
    else
        platform::log::Warning("[AnalyticsManager::OnSystemReady] the scene has no analytics service");
}

void AnalyticsManager::OnGameStarted() {
    if (!_progressManager)
        return;
    const int32_t level = _progressManager->progressLevel.Get();
    platform::log::Info("[AnalyticsManager::OnGameStarted] level: {0}", level);
    Send(platform::ProgressionStatus::Start, level);
}

void AnalyticsManager::OnLevelPassed() {
    if (!_progressManager)
        return;
    // GameManager::WinLevel raises the progress level before the state changes when the last rival
    // is beaten, so the finished level is one lower: 8 here reports level 7, sent as "00007".
    const int32_t level = _progressManager->progressLevel.Get() - 1;
    platform::log::Info("[AnalyticsManager::OnLevelCompleted] level: {0}", level);
    Send(platform::ProgressionStatus::Complete, level);
}

}  // namespace Managers
