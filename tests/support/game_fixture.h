// A headless game for the game's rule and presentation tests: an engine on test content, a bootstrap
// with the game's singletons in the game's creation order, cars and trigger zones built in code. Every
// frame is 0.02 s of virtual time with one physics step.
#pragma once

#include <gtest/gtest.h>

#include <filesystem>
#include <functional>
#include <memory>
#include <stdexcept>
#include <string>
#include <type_traits>

#include "EnemyControl.h"
#include "GameEngine/Gameplay/BaseInitManager.h"
#include "GameEngine/Gameplay/InGameTimersManager.h"
#include "GameEngine/Infrastracture/Singletons/SingletonManager.h"
#include "Gameplay/PlayerControl.h"
#include "InitManager.h"
#include "MainThreadManager.h"
#include "Managers/AdsManager.h"
#include "Managers/AnalyticsManager.h"
#include "Managers/GameManager.h"
#include "Managers/GarageManager.h"
#include "Managers/InputManager.h"
#include "Managers/LevelManager.h"
#include "Managers/MoneyManager.h"
#include "Managers/NickNamesManager.h"
#include "Managers/ProgressManager.h"
#include "Managers/ScoreManager.h"
#include "Managers/SkyBoxManager.h"
#include "Managers/UIManager.h"
#include "Managers/UltimateAbilityManager.h"
#include "Managers/VibrationsManager.h"
#include "Route/CarAIControl.h"
#include "Route/WaypointProgressTracker.h"
#include "game_types.h"
#include "platform/engine.h"
#include "platform/physics.h"
#include "platform/vehicle.h"

namespace gametest {

/// The game's bootstrap for tests: InitManager's creation list in its order, leaving out the classes
/// `Without` (the rule tests leave out the sky manager).
template <class... Without>
class RaceBootstrap final : public GameEngine::Gameplay::BaseInitManager {
protected:
    void InitSingletons() override {
        CreateSingletons(InitManager::CreationList{}, GameEngine::Gameplay::SingletonList<Without...>{});
        BaseInitManager::InitSingletons();
    }
};

class GameTest : public ::testing::Test {
protected:
    static constexpr float FrameSeconds = 0.02f;

    GameTest() { GameEngine::Gameplay::BaseInitManager::ResetStaticState(); }
    ~GameTest() override {
        engine.reset();
        GameEngine::Gameplay::BaseInitManager::ResetStaticState();
    }

    /// A headless engine on the test content in tests/data/`content`; saves go to `dataDir` (in memory
    /// when empty).
    void StartEngine(const std::string& content, uint64_t seed, const std::filesystem::path& dataDir = {}) {
        platform::EngineSettings settings;
        settings.assetsDir = std::filesystem::path(HOLDRACE_TEST_DATA) / content;
        settings.dataDir = dataDir;
        settings.headless = true;
        settings.seed = seed;
        settings.types = GameTypes();
        settings.ads = adSettings;
        engine = std::make_unique<platform::Engine>(settings);
    }
    /// Frames until the state is Idle (0.1 s after start-up); the level of the progress level is live then.
    void RunUntilIdle() {
        for (int i = 0; i < 50 && Game().gameState.Get() != GameEngine::Gameplay::State::Idle; ++i) Frames(1);
        ASSERT_EQ(Game().gameState.Get(), GameEngine::Gameplay::State::Idle);
    }
    void Frames(int count) {
        for (int i = 0; i < count; ++i) engine->RunFrame();
    }
    void Seconds(float seconds) { Frames(static_cast<int>(seconds / FrameSeconds + 0.5f)); }

    template <class T>
    T& Manager() {
        T* manager = GameEngine::Infrastracture::Singletons::SingletonManager::Get<T>();
        if (!manager)
            throw std::logic_error("manager missing");
        return *manager;
    }
    Managers::GameManager& Game() { return Manager<Managers::GameManager>(); }
    platform::Scene& Scene() { return engine->GetScene(); }

    /// A car as the car template builds it: body (without gravity unless asked, so it stays where it is
    /// put), box, vehicle, AI driver and tracker, and the agent T. It becomes ready at the next frame.
    template <class T>
    T& AddCar(const std::string& name, int layer, bool gravity = false) {
        platform::SceneObject& car = Scene().CreateObject(name);
        car.SetActive(false);  // fields first, then the creation hooks
        car.SetLayer(layer);
        auto& body = car.AddComponent<platform::Rigidbody>();
        body.mass = 1200;
        body.useGravity = gravity;
        car.AddComponent<platform::BoxCollider>().size = {1.8f, 0.8f, 4.0f};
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

    /// A trigger box of `size` at `position` on `layer`, with behaviour B on it; `configure` sets B's
    /// fields before its creation hook runs.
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

    /// The house-ad service's knobs for the next StartEngine.
    platform::HouseAdSettings adSettings;
    std::unique_ptr<platform::Engine> engine;
};

}  // namespace gametest
