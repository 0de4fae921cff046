/*
 * Corrects and checks a level's content once, on creation, and afterwards hands out spawn points
 * by index. Negative numbers are replaced by zero, while missing references are just logged, so
 * code that uses them must still test for null. The counts are corrected first, because
 * TotalEnemyCount copies enemyCount and the spawn points are measured against it.
 */
#include "Level.h"

#include "platform/log.h"

void Level::OnCreated() {
    BehaviourExtended::OnCreated();
    // A negative count would make the level's parts negative and a negative reward would take money
    // for a win; content that says so reads as zero.
    if (enemyCount < 0) {
        platform::log::Warning("[Level] {0}: {1} rivals is negative; using 0", Where("enemyCount"),
                               enemyCount);
        enemyCount = 0;
    }
    if (moneyReward < 0) {
        platform::log::Warning("[Level] {0}: a reward of {1} is negative; using 0", Where("moneyReward"),
                               moneyReward);
        moneyReward = 0;
    }
    TotalEnemyCount = enemyCount;

    const std::string& name = Object().Name();
    if (!playerSpawnPoint)
        platform::log::Error("[Level] {0} (index {1}) has no playerSpawnPoint", name, index);
    if (!waypointsHolder)
        platform::log::Error("[Level] {0} (index {1}) has no waypointsHolder", name, index);
    // Counts the unbroken run from the start: with slots set, empty, set, usable is 1, so a level
    // with 2 rivals is reported.
    int usable = 0;
    while (usable < static_cast<int>(enemySpawnPoints.size()) &&
           enemySpawnPoints[static_cast<size_t>(usable)])
        ++usable;
    if (usable < enemyCount)
        platform::log::Error("[Level] {0} (index {1}) has {2} rivals but only {3} usable enemySpawnPoints",
                             name, index, enemyCount, usable);
}

platform::Transform* Level::EnemySpawnPoint(int enemyIndex) const {
    if (enemyIndex < 0 || enemyIndex >= static_cast<int>(enemySpawnPoints.size()))
        return nullptr;
    return enemySpawnPoints[static_cast<size_t>(enemyIndex)];
}
