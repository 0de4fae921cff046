#pragma once

#include <cstdint>
#include <string>

#include "GameEngine/Infrastracture/Singletons/SingletonWithGameState.h"

namespace Managers {

class ProgressManager;

/// Reports the player's progression to the analytics service: a start event when a race starts and a
/// complete event when a level is passed, each with the application version and the level number. A
/// lost race sends nothing.
class AnalyticsManager final : public GameEngine::Infrastracture::Singletons::SingletonWithGameState {
public:
    /// The level number as the events carry it: at least five digits, zero-padded (7 is "00007", 123456
    /// stays "123456").
    static std::string LevelString(int32_t level);

protected:
    /// Looks up the progress manager, then initialises the analytics service.
    void OnSystemReady() override;
    /// "[AnalyticsManager::OnGameStarted] level: {0}" and a start event, with the progress level.
    void OnGameStarted() override;
    /// "[AnalyticsManager::OnLevelCompleted] level: {0}" and a complete event, with the progress level
    /// minus 1: the level just finished when the pass raised it, one below it after a win that leaves
    /// rivals in the level.
    void OnLevelPassed() override;

private:
    ProgressManager* _progressManager = nullptr;
};

}  // namespace Managers
