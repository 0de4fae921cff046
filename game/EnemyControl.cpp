/*
 * Takes a rival through the race: placing it at a spawn point, starting it after a delay and
 * stopping it when the level is passed. Delayed starts are guarded by _driveGeneration: Reset
 * raises the counter and gives the new number to its timer, and a later raise makes that timer do
 * nothing.
 */
#include "EnemyControl.h"

#include "GameEngine/Infrastracture/Singletons/SingletonManager.h"
#include "Managers/LevelManager.h"
#include "Managers/NickNamesManager.h"
#include "TimerInvoker.h"

using GameEngine::Gameplay::State;
using GameEngine::Infrastracture::Singletons::SingletonManager;

void EnemyControl::OnSystemReady() {
    _nickNamesManager = SingletonManager::Get<Managers::NickNamesManager>();
    BaseAgentControl::OnSystemReady();
}

void EnemyControl::OnGameIdle() {
    ShowLabel(false);
}

void EnemyControl::OnGameStarted() {
    BaseAgentControl::OnGameStarted();
    if (const Managers::LevelManager* manager = levelManager.Get())
        if (const Level* level = manager->CurrentLevel.Get().Get())
            UpdateEnemyWithLevel(*level);
    SetDriving(true);
    // Must follow SetDriving(true): Reset switches driving off and leaves the restart to its
    // timer, so the other order would skip the wait.
    Reset();
    ShowLabel(true);
}

void EnemyControl::OnLevelPassed() {
    Clear();
    ++_driveGeneration;
    SetDriving(false);
}

void EnemyControl::OnAgentReset(BaseAgentControl& agentControl) {
    if (&agentControl == this && !waitingReset)
        ++_driveGeneration;  // a hit cancels a pending start
    BaseAgentControl::OnAgentReset(agentControl);
}

void EnemyControl::OnLevelChanged(platform::Handle<Level> newLevel) {
    const Level* level = newLevel.Get();
    if (!level)
        return;
    UpdateEnemyWithLevel(*level);
    SetNickName();
}

void EnemyControl::UpdateEnemyWithLevel(const Level& newLevel) {
    // Deactivated first, so both early returns leave the car out. With an enemyCount of 2, indices
    // 0 and 1 go on and index 2 stays inactive.
    Object().SetActive(false);
    if (enemyIndex >= newLevel.enemyCount)
        return;
    const platform::Transform* spawn = newLevel.EnemySpawnPoint(enemyIndex);
    if (!spawn)
        return;
    startPosition = spawn->Position();
    MoveTo(startPosition);
    Object().SetActive(true);
}

void EnemyControl::SetNickName() {
    if (const Managers::NickNamesManager* names = _nickNamesManager.Get())
        nickName = names->GetRandomNickname();
    if (platform::TextLabel* label = nicknameText.Get())
        label->text = nickName;
}

void EnemyControl::Reset() {
    SetDriving(false);
    // If two resets 0.4 s apart take numbers 5 and 6, the first timer finds 6 instead of 5 and
    // returns; only the second starts the car.
    const uint32_t generation = ++_driveGeneration;
    // The timer may outlive the car, so it captures a handle and not `this`.
    platform::Handle<EnemyControl> self(this);
    TimerInvoker::Delay(StartDelay, [self, generation] {
        EnemyControl* enemy = self.Get();
        if (!enemy || enemy->_driveGeneration != generation)
            return;
        if (enemy->GameState() != State::Start || enemy->waitingReset)
            return;
        enemy->SetDriving(true);
    });
    BaseAgentControl::Reset();
}

void EnemyControl::HoldAtStopArea() {
    ++_driveGeneration;
    SetDriving(false);
}

void EnemyControl::ShowLabel(bool visible) {
    if (platform::TextLabel* label = nicknameText.Get())
        label->SetEnabled(visible);
}
