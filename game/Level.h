// A race track: the root behaviour of every level template.
#pragma once

#include <vector>

#include "GameEngine/Infrastracture/BehaviourExtended.h"
#include "platform/scene.h"

/// One level object: its spawn points, the holder of its waypoint circuits, its rival count and its
/// reward. The values are set per template; LevelManager creates, publishes and destroys the object.
/// The transforms belong to the level's own hierarchy and live exactly as long as it.
class Level : public GameEngine::Infrastracture::BehaviourExtended {
public:
    /// The level number LevelManager looks the template up by (not its place in the loaded list).
    int index = 0;
    /// Rivals still to beat here: rivals whose enemyIndex is below it race. One fewer after every win.
    int enemyCount = 1;
    /// Money paid for every win here.
    int moneyReward = 35;
    /// enemyCount as it was when this object was created (the level's number of parts); set on creation.
    int TotalEnemyCount = 0;

    /// Where the player's car starts.
    platform::Transform* playerSpawnPoint = nullptr;
    /// Start of the rival with enemyIndex k at entry k; needs at least enemyCount entries.
    std::vector<platform::Transform*> enemySpawnPoints;
    /// The object that carries the level's waypoint circuits, one per route tag.
    platform::Transform* waypointsHolder = nullptr;

    /// The spawn point of rival `enemyIndex`; nullptr when the template lists none there.
    platform::Transform* EnemySpawnPoint(int enemyIndex) const;

protected:
    /// TotalEnemyCount = enemyCount; a template whose spawn points or waypoints holder are missing, or
    /// that lists fewer rival spawn points than rivals, is reported as a content error (the rivals
    /// without a spawn point then stay out of the race). A negative enemyCount or moneyReward is
    /// reported and read as 0.
    void OnCreated() override;
};
