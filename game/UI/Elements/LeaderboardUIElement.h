#pragma once

#include <cstdint>
#include <vector>

#include "GameEngine/UI/Elements/UIElement.h"

namespace Managers {
class LevelManager;
class NickNamesManager;
}  // namespace Managers

namespace UI::Elements {

class LeaderboardNicknameElement;

/// The leaderboard of the race just run: after a won race the player first and the rivals after, after
/// a lost one the rivals first and the player last, the rivals in the order of the scene's agents. The
/// creating window sets the state right after creating it; the board is filled once, when it becomes
/// ready. Main thread only.
class LeaderboardUIElement : public GameEngine::UI::Elements::UIElement {
public:
    enum class State : int32_t { Fail = 0, Complete = 1 };

    /// The rows, top to bottom, placed in the template.
    std::vector<LeaderboardNicknameElement*> elements;

    /// Stores the state the board is filled for; call it before the board is ready. Unset means Fail.
    void Init(State state);
    /// Hides every row, then fills one row per racer: count = the level's enemyCount (plus one for
    /// Complete, whose win has already lowered it) rivals and the player, at places 1 … count + 1 of
    /// count + 1. Racers without a row, and rivals the scene's agents do not provide, are left out with
    /// one error; a negative count fills nothing.
    void Init();

protected:
    /// The element readiness, the two managers, then Init().
    void OnSystemReady() override;

private:
    Managers::LevelManager* _levelManager = nullptr;
    Managers::NickNamesManager* _nickNamesManager = nullptr;
    State _state = State::Fail;
};

}  // namespace UI::Elements
