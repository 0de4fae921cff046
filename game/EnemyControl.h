// A rival car.
#pragma once

#include <cstdint>
#include <string>

#include "BaseAgentControl.h"
#include "platform/handle.h"
#include "platform/text.h"

namespace Managers {
class NickNamesManager;
}

/// A rival: races while its enemyIndex is below the live level's enemyCount, starting at the level's
/// spawn point for its index, and carries a random nickname on a label above the car. Rivals a level
/// does not use are deactivated. A rival starts driving 1.0 s after the race start and 1.0 s after being
/// put back; at LevelPass it brakes to a stop.
class EnemyControl final : public BaseAgentControl {
public:
    /// Seconds a rival waits after a start or a reset before it drives.
    static constexpr float StartDelay = 1.0f;

    /// 0-based place of this rival; it races when below the level's enemyCount.
    int enemyIndex = 0;
    /// Current nickname; drawn anew on every level change.
    std::string nickName;
    /// Label above the car that shows the nickname (on a child object of the car).
    platform::Handle<platform::TextLabel> nicknameText;

    /// Deactivates the car; if this rival races in `newLevel`, moves it to its spawn point (its start)
    /// and activates it again. A rival whose spawn point the level lacks stays out (the level has
    /// reported that content error).
    void UpdateEnemyWithLevel(const Level& newLevel);
    /// A new random nickname, shown on the label.
    void SetNickName();
    /// Brakes at once and drives again StartDelay seconds later (unless the race has moved on, the car
    /// was hit, a stop area holds it, or a newer reset took over meanwhile); then the car is put back.
    void Reset() override;
    /// A stop area holds this rival: it brakes, and a start still pending from a race start or a reset is
    /// dropped, so that only the area's release lets it drive on (a rival put back at a checkpoint inside
    /// a stop area would otherwise be sent into the obstacle it waits for).
    void HoldAtStopArea();

protected:
    void OnSystemReady() override;
    void OnGameIdle() override;
    void OnGameStarted() override;
    void OnLevelPassed() override;
    void OnAgentReset(BaseAgentControl& agentControl) override;
    void OnLevelChanged(platform::Handle<Level> newLevel) override;

private:
    void ShowLabel(bool visible);

    platform::Handle<Managers::NickNamesManager> _nickNamesManager;
    uint32_t _driveGeneration = 0;  // grows whenever a scheduled start must no longer apply
};
