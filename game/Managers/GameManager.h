#pragma once

#include "GameEngine/Gameplay/BaseGameManager.h"
#include "GameEngine/Infrastracture/Types/Event.h"

class BaseAgentControl;

namespace Managers {

class ProgressManager;
class LevelManager;
class VibrationsManager;
class MoneyManager;

/// The game's game manager, created first by the bootstrap. It owns the game state (BaseGameManager)
/// and decides the race's outcomes: it announces that an agent was hit (ResetAgent, OnAgentReset) and
/// settles a win (WinLevel).
class GameManager : public GameEngine::Gameplay::BaseGameManager {
public:
    GameManager() = default;

    /// Raised by ResetAgent with the agent a deadly obstacle hit, synchronously inside the caller's
    /// physics callback, for every listener in subscription order. Every agent listens and reacts only to
    /// itself; listeners that need time schedule it (TimerInvoker::Delay).
    GameEngine::Infrastracture::Types::Event<BaseAgentControl&> OnAgentReset;

    /// A deadly obstacle hit `control`: a hit on the player's car first plays the failure haptic, then
    /// OnAgentReset is raised.
    void ResetAgent(BaseAgentControl& control);
    /// The player's car crossed the finish first: the live level loses one rival; the win against the
    /// last one raises the progress level; the level's reward is paid; then the state becomes LevelPass.
    /// Without a live level (it cannot be raced, so only a stray call gets here) the error is logged and
    /// only the state changes.
    void WinLevel();
    /// GameOver(), then StartGame().
    void RestartGame();

protected:
    /// Looks up ProgressManager, LevelManager, VibrationsManager and MoneyManager, then the base version
    /// (the move to Idle 0.1 s later).
    void OnSystemReady() override;

private:
    ProgressManager* _progressManager = nullptr;
    LevelManager* _levelManager = nullptr;
    VibrationsManager* _vibrationsManager = nullptr;
    MoneyManager* _moneyManager = nullptr;
};

}  // namespace Managers
