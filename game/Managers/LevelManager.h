#pragma once

#include <vector>

#include "GameEngine/Infrastracture/Singletons/SingletonWithGameState.h"
#include "GameEngine/Infrastracture/Types/Value.h"
#include "Level.h"
#include "platform/handle.h"
#include "platform/resources.h"

namespace Managers {

class ProgressManager;

/// Owns the one live level: loads every level template once, creates the one that belongs to the
/// player's progress level and publishes it through CurrentLevel. A level object lives on across races
/// while its level number stays (its lowered enemyCount with it); a new number replaces it.
class LevelManager final : public GameEngine::Infrastracture::Singletons::SingletonWithGameState {
public:
    /// The live level; empty until the first level is created, and empty once its object is gone.
    /// Listeners run inside CreateLevel, before the Start hooks of everything created after this manager,
    /// and receive the new level (never an empty one: a failed creation is not announced).
    GameEngine::Infrastracture::Types::Value<platform::Handle<Level>> CurrentLevel;

    /// The level number for the live progress level (see LevelNumberFor), then CreateLevel(number).
    void CreateLevel();
    /// Makes the level with this index live. The live level stays when it already has this index and
    /// rivals left to beat; otherwise it is destroyed (at the end of the frame) and a copy of the first
    /// template with this index is created at the root of the scene and published. No such template:
    /// the error "[LevelManager::CreateLevel] Can't find level with index {0}" and CurrentLevel is
    /// cleared without notifying if its level was destroyed.
    void CreateLevel(int levelIndex);

    /// Level number for a progress level with `templateCount` loaded templates: with n = count − 1, the
    /// progress level modulo n, or n when that is 0; so progress 1, 2, … runs through 1 … n again and
    /// again and index 0 is never chosen. Fewer than two templates cannot follow that rule: one template
    /// gives its own index (see CreateLevel()), none gives −1.
    static int LevelNumberFor(int progressLevel, int templateCount);

    /// The loaded templates, in the store's order (sorted by path).
    const std::vector<platform::TemplateRef>& Levels() const { return _levels; }

protected:
    void OnSystemReady() override;
    void OnGameIdle() override;
    void OnGameStarted() override;

private:
    /// Warns, naming the files, about templates that progress can never reach: an index below 0 or
    /// beyond the last level number, or one an earlier template already has.
    void WarnAboutIndices() const;

    std::vector<platform::TemplateRef> _levels;
    std::vector<int> _levelIndices;  // the `index` of each entry of _levels, read once from its template
    ProgressManager* _progressManager = nullptr;
};

}  // namespace Managers
