// A small world for the race-rule tests: the framework and the rule managers on a headless engine that
// reads the rules test content (tests/data/rules), with its physics world, and cars built in code.
#pragma once

#include <gtest/gtest.h>

#include <atomic>
#include <filesystem>
#include <string>

#include <unistd.h>

#include "EnemyControl.h"
#include "Gameplay/PlayerControl.h"
#include "Managers/LevelManager.h"
#include "game_fixture.h"
#include "platform/physics.h"

namespace rules_test {

using GameEngine::Gameplay::State;
using GameEngine::Infrastracture::Singletons::SingletonManager;

/// A folder for one test's saves, removed when the test ends.
class TempDir {
public:
    TempDir() {
        static std::atomic<int> counter{0};
        path_ = std::filesystem::temp_directory_path() /
                ("holdrace-rules-" + std::to_string(::getpid()) + "-" + std::to_string(counter++));
        std::filesystem::create_directories(path_);
    }
    ~TempDir() {
        std::error_code ignored;
        std::filesystem::remove_all(path_, ignored);
    }
    const std::filesystem::path& Path() const { return path_; }

private:
    std::filesystem::path path_;
};

class RulesTest : public gametest::GameTest {
protected:
    ~RulesTest() override { StopEngine(); }

    /// A headless engine on the rules content; saves go to `dataDir` (in memory when empty).
    void StartEngine(const std::filesystem::path& dataDir = {}) {
        GameTest::StartEngine("rules", 11, dataDir);
        world = &engine->Physics();
    }
    /// Ends the run: the scene goes, and the bootstrap and its singletons with it.
    void StopEngine() {
        world = nullptr;
        engine.reset();
    }

    /// A running engine with the bootstrap: every manager exists and is ready.
    void Boot(const std::filesystem::path& dataDir = {}) {
        StartEngine(dataDir);
        Scene().CreateObject("Bootstrap").AddComponent<gametest::RaceBootstrap<Managers::SkyBoxManager>>();
    }

    Managers::LevelManager& Levels() { return Manager<Managers::LevelManager>(); }
    Level& LiveLevel() {
        Level* level = Levels().CurrentLevel.Get().Get();
        if (!level)
            throw std::logic_error("no live level");
        return *level;
    }

    Gameplay::PlayerControl& AddPlayer() { return AddCar<Gameplay::PlayerControl>("Player", 9); }
    EnemyControl& AddRival(int enemyIndex) {
        EnemyControl& rival = AddCar<EnemyControl>("Rival" + std::to_string(enemyIndex), 8);
        rival.enemyIndex = enemyIndex;
        return rival;
    }

    static bool Driving(const BaseAgentControl& agent) {
        return agent.carAiControl && agent.carAiControl->driving;
    }

    platform::PhysicsWorld* world = nullptr;  // the engine's
};

}  // namespace rules_test
