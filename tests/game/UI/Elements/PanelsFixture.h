// The shipped game on its Main scene, idle on the level of a chosen progress level, and the end-of-race
// panels created under the Foreground layer as the windows create them.
#pragma once

#include <gtest/gtest.h>

#include <memory>
#include <stdexcept>
#include <string>
#include <vector>

#include "GameAgentsHolder.h"
#include "GameEngine/UI/Elements/UIWindow.h"
#include "GameEngine/UI/UIIndex.h"
#include "GameEngine/UI/UILayer.h"
#include "Level.h"
#include "game_fixture.h"
#include "platform/engine.h"
#include "platform/log.h"
#include "platform/prefs_store.h"

namespace panels_test {

using GameEngine::Gameplay::State;
using GameEngine::UI::UIIndex;
using GameEngine::UI::UILayer;

class Panels : public gametest::GameTest {
protected:
    /// The Main scene on the shipped content with a save at `progressLevel` (level 3 has 3 rivals).
    void SetUp() override { Boot(3); }

    void Boot(int progressLevel) {
        platform::EngineSettings settings;
        settings.assetsDir = HOLDRACE_TEST_ASSETS;
        settings.headless = true;
        settings.seed = 7;
        settings.types = gametest::GameTypes();
        engine = std::make_unique<platform::Engine>(settings);
        engine->Prefs().SetInt(Managers::ProgressManager::ProgressLevelKey, progressLevel);
        // The game's own windows would cover and repeat the elements under test: each one is taken away
        // before it comes up.
        engine->AddInputObserver([this] {
            for (auto* window : Scene().FindObjectsOfType<GameEngine::UI::Elements::UIWindow>()) {
                window->Object().SetActive(false);
                Scene().Destroy(window->Object());
            }
        });
        ASSERT_TRUE(engine->LoadScene("Scenes/Main"));
        RunUntilIdle();
    }

    Level& CurrentLevel() {
        Level* level = Manager<Managers::LevelManager>().CurrentLevel.Get().Get();
        if (!level)
            throw std::logic_error("no current level");
        return *level;
    }
    /// The player's car crosses the finish first (one rival fewer, LevelPass).
    void WinRace() {
        Game().StartGame();
        Frames(2);
        Game().WinLevel();
        Frames(1);
    }
    /// A rival crosses the finish first.
    void LoseRace() {
        Game().StartGame();
        Frames(2);
        Game().GameOver();
        Frames(1);
    }

    /// A new T as the windows make it: from its template, the first child of the Foreground layer.
    /// It becomes ready at the next frame.
    template <class T>
    T& Create() {
        T* element = Manager<Managers::UIManager>().elementsController->Create<T>(UILayer::Foreground,
                                                                                  UIIndex::Forward);
        if (!element)
            throw std::logic_error("no element template");
        return *element;
    }

    GameAgentsHolder& Agents() { return GameAgentsHolder::GetInstance(Scene()); }
    std::string RivalName(int enemy) {
        return Agents().enemyControls.at(static_cast<size_t>(enemy))->nickName;
    }
    std::string PlayerName() { return Manager<Managers::NickNamesManager>().playerNickname.Get(); }

    std::vector<std::string> Errors() const { return log.Texts(platform::LogLevel::Error); }

    platform::log::Capture log;  // from before the engine starts
};

}  // namespace panels_test
