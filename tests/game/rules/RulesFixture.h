// A small world for the race-rule tests: the framework and the rule managers on a headless engine that
// reads the rules test content (tests/data/rules), with its physics world, and cars built in code.
#pragma once

#include <gtest/gtest.h>

#include <atomic>
#include <filesystem>
#include <functional>
#include <memory>
#include <string>
#include <vector>

#include <unistd.h>

#include "EnemyControl.h"
#include "GameEngine/Gameplay/BaseInitManager.h"
#include "GameEngine/Gameplay/InGameTimersManager.h"
#include "GameEngine/Infrastracture/Singletons/SingletonManager.h"
#include "Gameplay/PlayerControl.h"
#include "MainThreadManager.h"
#include "Managers/GameManager.h"
#include "Managers/GarageManager.h"
#include "Managers/InputManager.h"
#include "Managers/LevelManager.h"
#include "Managers/MoneyManager.h"
#include "Managers/NickNamesManager.h"
#include "Managers/ProgressManager.h"
#include "Managers/ScoreManager.h"
#include "Managers/UltimateAbilityManager.h"
#include "Managers/VibrationsManager.h"
#include "Route/CarAIControl.h"
#include "Route/WaypointProgressTracker.h"
#include "platform/engine.h"
#include "platform/physics.h"
#include "platform/vehicle.h"

namespace rules_test {

using GameEngine::Gameplay::State;
using GameEngine::Infrastracture::Singletons::SingletonManager;

/// The managers the rules need, in the game's creation order (the UI, sky, analytics and ads managers
/// are not part of these tests).
class RulesBootstrap final : public GameEngine::Gameplay::BaseInitManager {
protected:
    void InitSingletons() override {
        CreateSingleton<Managers::GameManager>();
        CreateSingleton<GameEngine::Gameplay::InGameTimersManager>();
        CreateSingleton<MainThreadManager>();
        CreateSingleton<Managers::InputManager>();
        CreateSingleton<Managers::ScoreManager>();
        CreateSingleton<Managers::ProgressManager>();
        CreateSingleton<Managers::LevelManager>();
        CreateSingleton<Managers::UltimateAbilityManager>();
        CreateSingleton<Managers::NickNamesManager>();
        CreateSingleton<Managers::VibrationsManager>();
        CreateSingleton<Managers::GarageManager>();
        CreateSingleton<Managers::MoneyManager>();
        BaseInitManager::InitSingletons();
    }
};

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

/// Every frame is 0.02 s of virtual time with one physics step.
class RulesTest : public ::testing::Test {
protected:
    static constexpr float FrameSeconds = 0.02f;

    RulesTest() { GameEngine::Gameplay::BaseInitManager::ResetStaticState(); }
    ~RulesTest() override {
        StopEngine();
        GameEngine::Gameplay::BaseInitManager::ResetStaticState();
    }

    /// A headless engine on the rules content; saves go to `dataDir` (in memory when empty).
    void StartEngine(const std::filesystem::path& dataDir = {}) {
        platform::EngineSettings settings;
        settings.assetsDir = HOLDRACE_TEST_DATA "/rules";
        settings.dataDir = dataDir;
        settings.headless = true;
        settings.seed = 11;
        engine = std::make_unique<platform::Engine>(settings);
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
        Scene().CreateObject("Bootstrap").AddComponent<RulesBootstrap>();
    }
    /// Frames until the state is Idle (0.1 s after start-up); the level of the progress level is live then.
    void RunUntilIdle() {
        for (int i = 0; i < 50 && Game().gameState.Get() != State::Idle; ++i) Frames(1);
        ASSERT_EQ(Game().gameState.Get(), State::Idle);
    }
    void Frames(int count) {
        for (int i = 0; i < count; ++i) engine->RunFrame();
    }
    void Seconds(float seconds) { Frames(static_cast<int>(seconds / FrameSeconds + 0.5f)); }

    template <class T>
    T& Manager() {
        T* manager = SingletonManager::Get<T>();
        if (!manager)
            throw std::logic_error("manager missing");
        return *manager;
    }
    Managers::GameManager& Game() { return Manager<Managers::GameManager>(); }
    Managers::LevelManager& Levels() { return Manager<Managers::LevelManager>(); }
    Level& LiveLevel() {
        Level* level = Levels().CurrentLevel.Get().Get();
        if (!level)
            throw std::logic_error("no live level");
        return *level;
    }
    platform::Scene& Scene() { return engine->GetScene(); }

    /// A car in the scene: body (no gravity, so it stays where it is put), box, vehicle, AI driver and
    /// tracker, and the agent T. It becomes ready at the next frame.
    template <class T>
    T& AddCar(const std::string& name, int layer) {
        platform::SceneObject& car = Scene().CreateObject(name);
        car.SetActive(false);  // fields first, then the creation hooks
        car.SetLayer(layer);
        auto& body = car.AddComponent<platform::Rigidbody>();
        body.mass = 1200;
        body.useGravity = false;
        auto& box = car.AddComponent<platform::BoxCollider>();
        box.size = {1.8f, 0.8f, 4.0f};
        auto& vehicle = car.AddComponent<platform::VehicleController>();
        auto& driver = car.AddComponent<Route::CarAIControl>();
        auto& tracker = car.AddComponent<Route::WaypointProgressTracker>();
        T& agent = car.AddComponent<T>();
        agent.rigidbody = &body;
        agent.carAiControl = &driver;
        agent.tracker = &tracker;
        if constexpr (std::is_same_v<T, Gameplay::PlayerControl>)
            agent.vehicleController = &vehicle;
        car.SetActive(true);
        return agent;
    }
    Gameplay::PlayerControl& AddPlayer() { return AddCar<Gameplay::PlayerControl>("Player", 9); }
    EnemyControl& AddRival(int enemyIndex) {
        EnemyControl& rival = AddCar<EnemyControl>("Rival" + std::to_string(enemyIndex), 8);
        rival.enemyIndex = enemyIndex;
        return rival;
    }

    /// A trigger box of `size` at `position`, with behaviour B on it; `configure` sets B's fields before
    /// its creation hook runs.
    template <class B>
    B& AddZone(const std::string& name, platform::Vector3 position, platform::Vector3 size,
               const std::function<void(B&)>& configure = {}, int layer = 12) {
        platform::SceneObject& zone = Scene().CreateObject(name);
        zone.SetActive(false);
        zone.SetLayer(layer);
        zone.GetTransform().SetPosition(position);
        auto& box = zone.AddComponent<platform::BoxCollider>();
        box.size = size;
        box.isTrigger = true;
        B& behaviour = zone.AddComponent<B>();
        if (configure)
            configure(behaviour);
        zone.SetActive(true);
        return behaviour;
    }

    static bool Driving(const BaseAgentControl& agent) {
        return agent.carAiControl && agent.carAiControl->driving;
    }

    std::unique_ptr<platform::Engine> engine;
    platform::PhysicsWorld* world = nullptr;  // the engine's
};

}  // namespace rules_test
