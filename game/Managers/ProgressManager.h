#pragma once

#include <cstdint>

#include "GameEngine/Infrastracture/Singletons/SingletonWithGameState.h"
#include "GameEngine/Infrastracture/Types/SaveableValue.h"

namespace Managers {

class ScoreManager;

/// The progress level: the player's level number, stored on the device, starting at 1 and only ever
/// rising. It selects the level to race, sizes the ultimate ability on the first levels and defines the
/// score that passes a level by score.
class ProgressManager final : public GameEngine::Infrastracture::Singletons::SingletonWithGameState {
public:
    static constexpr const char* ProgressLevelKey = "ProgressLevel";
    static constexpr int DefaultNeededScore = 10;
    static constexpr int IncreasePerScore = 3;

    /// Loads the stored progress level. A stored value below 1 (a damaged save) is logged and read as 1,
    /// since every rule built on it counts from 1.
    ProgressManager();

    /// The progress level; saved on every rise.
    GameEngine::Infrastracture::Types::SaveableValue<int32_t> progressLevel{ProgressLevelKey, 1};

    /// progressLevel / IncreasePerScore + DefaultNeededScore: 10 for levels 1–2, 11 for 3–5, 12 for 6–8…
    int NeededScoreToComplete() const;
    /// score / NeededScoreToComplete (0 before the score manager is known).
    float Progress() const;
    /// Progress × 100, truncated toward zero.
    int ProgressPercent() const;

    /// progressLevel + 1 (listeners are told), then saved.
    void IncreaseLevel();

    /// Removes the score listener, then the base disposal.
    void Dispose() override;

protected:
    void OnSystemReady() override;
    void OnGameIdle() override;

private:
    /// A score reaching NeededScoreToComplete passes the level: IncreaseLevel(), then LevelPass().
    void OnScoreChanged(int32_t newScore);

    ScoreManager* _scoreManager = nullptr;
};

}  // namespace Managers
