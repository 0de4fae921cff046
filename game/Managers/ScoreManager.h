#pragma once

#include <cstdint>
#include <string>

#include "GameEngine/Infrastracture/Singletons/SingletonWithGameState.h"
#include "GameEngine/Infrastracture/Types/SaveableValue.h"
#include "GameEngine/Infrastracture/Types/ValueInt.h"
#include "StringConst.h"

namespace Managers {

/// The score of the current race, the running sum of scores since the last lost race, and the stored
/// best sum ("highscore"). Nothing in the race flow earns a point yet: AddScore() is the operation for it.
class ScoreManager final : public GameEngine::Infrastracture::Singletons::SingletonWithGameState {
public:
    /// Best scoresSum ever reached, persistent under StringConst::HighScore; saved whenever it rises.
    GameEngine::Infrastracture::Types::SaveableValue<int32_t> highScore{std::string(StringConst::HighScore),
                                                                        0};
    /// Score of the current race.
    GameEngine::Infrastracture::Types::ValueInt score{0};
    /// Sum of scores since the last lost race.
    GameEngine::Infrastracture::Types::ValueInt scoresSum{0};

    /// score + 1, then scoresSum + 1; each change tells its listeners at once, so the progress manager
    /// sees the new score before the sum changes.
    void AddScore();
    /// If the sum beats the high score: the high score takes it and is saved.
    void CheckHighscore();

protected:
    void OnGameIdle() override;
    void OnGameStarted() override;
    void OnGameOver() override;
    void OnLevelPassed() override;

private:
    bool _needResetScoresSum = false;
};

}  // namespace Managers
