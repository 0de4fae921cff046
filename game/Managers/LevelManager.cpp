#include "Managers/LevelManager.h"

#include "GameEngine/Infrastracture/Singletons/SingletonManager.h"
#include "GameEngine/Utilities/Utils.h"
#include "Managers/ProgressManager.h"
#include "StringConst.h"
#include "platform/log.h"
#include "platform/scene.h"

namespace Managers {

using GameEngine::Infrastracture::Singletons::SingletonManager;

void LevelManager::OnSystemReady() {
    _progressManager = SingletonManager::Get<ProgressManager>();
    _levels.clear();
    _levelIndices.clear();
    for (platform::TemplateRef& templ :
         GameEngine::Utilities::Utils::LoadResourcesByType<Level>(StringConst::LevelPath)) {
        const Level* prototype = templ.Prototype<Level>();
        if (!prototype)
            continue;
        _levelIndices.push_back(prototype->index);
        _levels.push_back(std::move(templ));
    }
    if (_levels.size() < 2)
        platform::log::Error(
            "[LevelManager::OnSystemReady] found {0} level templates under \"{1}\"; the game needs "
            "at least two (a practice level and one to race)",
            _levels.size(), StringConst::LevelPath);
    WarnAboutIndices();
}

void LevelManager::WarnAboutIndices() const {
    // Progress only ever asks for the numbers 1 … count − 1 (0 is the practice level), and the first
    // template with a number wins; a level outside that range or behind another is never raced.
    const int last = static_cast<int>(_levels.size()) - 1;
    for (size_t i = 0; i < _levels.size(); ++i) {
        const int index = _levelIndices[i];
        const std::string where = _levels[i].Prototype<Level>()->Where("index");
        if (index < 0 || index > last) {
            platform::log::Warning(
                "[LevelManager] {0}: level index {1} is outside 0…{2} ({3} level templates); this level is "
                "never raced",
                where, index, last, _levels.size());
            continue;
        }
        for (size_t k = 0; k < i; ++k)
            if (_levelIndices[k] == index) {
                platform::log::Warning(
                    "[LevelManager] {0}: level index {1} is already the index of {2}{3}; this level is never "
                    "raced",
                    where, index, _levels[k].Prototype<Level>()->Where("index"),
                    index == 0 ? " (a level that sets no index has index 0)" : "");
                break;
            }
    }
}

void LevelManager::OnGameIdle() {
    CreateLevel();
}

void LevelManager::OnGameStarted() {
    CreateLevel();
}

int LevelManager::LevelNumberFor(int progressLevel, int templateCount) {
    const int n = templateCount - 1;
    if (n < 1)
        return -1;
    // A positive remainder even for a progress level below 1, which only a damaged save could give.
    const int r = ((progressLevel % n) + n) % n;
    return r == 0 ? n : r;
}

void LevelManager::CreateLevel() {
    const int progressLevel = _progressManager ? _progressManager->progressLevel.Get() : 1;
    int number = LevelNumberFor(progressLevel, static_cast<int>(_levels.size()));
    if (number < 0 && _levels.size() == 1)
        number = _levelIndices.front();  // the only level there is
    if (number < 0) {
        platform::log::Error(
            "[LevelManager::CreateLevel] there are no level templates to create a level from");
        return;
    }
    CreateLevel(number);
}

void LevelManager::CreateLevel(int levelIndex) {
    bool destroyedLive = false;
    if (Level* live = CurrentLevel.Get().Get()) {
        // A live level whose rivals are all beaten cannot be raced again: it is built afresh even when
        // the level number stays (as it does with a single racing level).
        if (live->index == levelIndex && live->enemyCount > 0)
            return;
        live->GetScene().Destroy(live->Object());
        destroyedLive = true;
    }

    const platform::TemplateRef* found = nullptr;
    for (size_t i = 0; i < _levels.size(); ++i) {
        if (_levelIndices[i] == levelIndex) {
            found = &_levels[i];
            break;
        }
    }
    if (!found) {
        platform::log::Error("[LevelManager::CreateLevel] Can't find level with index {0}", levelIndex);
        if (destroyedLive)
            CurrentLevel.Set(nullptr, true);
        return;
    }

    platform::Scene* scene = SingletonManager::GetScene();
    if (!scene) {
        platform::log::Error("[LevelManager::CreateLevel] no running engine to create level {0} in",
                             levelIndex);
        return;
    }
    platform::SceneObject& copy = platform::Instantiate(*found, *scene);
    Level* level = copy.GetComponent<Level>();
    if (!level) {
        // Only a template changed on disk after loading could get here; nothing is published.
        platform::log::Error("[LevelManager::CreateLevel] level {0} was created without its Level",
                             levelIndex);
        scene->Destroy(copy);
        if (destroyedLive)
            CurrentLevel.Set(nullptr, true);
        return;
    }
    CurrentLevel.Set(platform::Handle<Level>(level));
}

}  // namespace Managers
