// A small race world for the camera, sky and effect tests: the game's managers (the sky manager in its
// place) on a headless engine that reads tests/data/present, the player's car built in code, and the
// scene's agents holder. Every frame is 0.02 s of virtual time with one physics step.
#pragma once

#include <gtest/gtest.h>

#include <functional>
#include <memory>
#include <stdexcept>
#include <string>
#include <type_traits>

#include "EnemyControl.h"
#include "GameAgentsHolder.h"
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
#include "Managers/SkyBoxManager.h"
#include "Managers/UltimateAbilityManager.h"
#include "Managers/VibrationsManager.h"
#include "Route/CarAIControl.h"
#include "Route/WaypointProgressTracker.h"
#include "platform/camera.h"
#include "platform/engine.h"
#include "platform/physics.h"
#include "platform/render.h"
#include "platform/vehicle.h"

namespace present_test {

using GameEngine::Gameplay::State;
using GameEngine::Infrastracture::Singletons::SingletonManager;
using Managers::UltimateAbilityState;
using platform::Color;
using platform::Vector3;

/// The game's managers in the game's creation order, without the user interface, analytics and ads.
class PresentBootstrap final : public GameEngine::Gameplay::BaseInitManager {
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
        CreateSingleton<Managers::SkyBoxManager>();
        CreateSingleton<Managers::VibrationsManager>();
        CreateSingleton<Managers::GarageManager>();
        CreateSingleton<Managers::MoneyManager>();
        BaseInitManager::InitSingletons();
    }
};

/// The three sky colours as the material holds them.
struct SkyColors {
    Color top, center, bottom;
    bool operator==(const SkyColors&) const = default;

    static SkyColors Now() {
        const platform::MaterialProperties& sky = platform::Renderer::SkyMaterial();
        return {sky.GetColor(platform::sky::TopColor), sky.GetColor(platform::sky::CenterColor),
                sky.GetColor(platform::sky::BottomColor)};
    }
    static SkyColors Of(const Managers::SkyBoxManager::SkyBoxColorData& set) {
        return {set.topColor, set.centerColor, set.bottomColor};
    }
};

inline std::ostream& operator<<(std::ostream& out, const SkyColors& s) {
    auto c = [&](const Color& x) { out << "(" << x.r << ", " << x.g << ", " << x.b << ", " << x.a << ")"; };
    c(s.top);
    out << " ";
    c(s.center);
    out << " ";
    c(s.bottom);
    return out;
}

class PresentTest : public ::testing::Test {
protected:
    static constexpr float FrameSeconds = 0.02f;

    PresentTest() {
        GameEngine::Gameplay::BaseInitManager::ResetStaticState();
        // The sky material is one per process; every test starts from the renderer's own start values.
        platform::sky::ResetToDefaults(platform::Renderer::SkyMaterial());
    }
    ~PresentTest() override {
        engine.reset();
        GameEngine::Gameplay::BaseInitManager::ResetStaticState();
    }

    /// A headless engine on the test content, with the bootstrap: every manager exists and is ready.
    void Boot() {
        platform::EngineSettings settings;
        settings.assetsDir = HOLDRACE_TEST_DATA "/present";
        settings.headless = true;
        settings.seed = 5;
        engine = std::make_unique<platform::Engine>(settings);
        Scene().CreateObject("Bootstrap").AddComponent<PresentBootstrap>();
    }
    /// Frames until the state is Idle (0.1 s after start-up).
    void RunUntilIdle() {
        for (int i = 0; i < 50 && Game().gameState.Get() != State::Idle; ++i) Frames(1);
        ASSERT_EQ(Game().gameState.Get(), State::Idle);
    }
    void Frames(int count) {
        for (int i = 0; i < count; ++i) engine->RunFrame();
    }
    void Seconds(float seconds) { Frames(static_cast<int>(seconds / FrameSeconds + 0.5f)); }
    double GameTime() { return engine->GetTime().GameTime(); }

    template <class T>
    T& Manager() {
        T* manager = SingletonManager::Get<T>();
        if (!manager)
            throw std::logic_error("manager missing");
        return *manager;
    }
    Managers::GameManager& Game() { return Manager<Managers::GameManager>(); }
    Managers::UltimateAbilityManager& Ulta() { return Manager<Managers::UltimateAbilityManager>(); }
    Managers::SkyBoxManager& Sky() { return Manager<Managers::SkyBoxManager>(); }
    platform::Scene& Scene() { return engine->GetScene(); }

    /// A car as the car template builds it (body without gravity, so it stays where it is put), with
    /// the agent T. It becomes ready at the next frame.
    template <class T>
    T& AddCar(const std::string& name, int layer) {
        platform::SceneObject& car = Scene().CreateObject(name);
        car.SetActive(false);  // fields first, then the creation hooks
        car.SetLayer(layer);
        auto& body = car.AddComponent<platform::Rigidbody>();
        body.mass = 1200;
        body.useGravity = false;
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
    /// The player's car, listed in the scene's agents holder.
    Gameplay::PlayerControl& AddPlayer() {
        auto& player = AddCar<Gameplay::PlayerControl>("PlayerCar", Gameplay::PlayerControl::PlayerLayer);
        Scene().CreateObject("GameAgentsHolder").AddComponent<GameAgentsHolder>().playerControl = &player;
        return player;
    }
    EnemyControl& AddRival() { return AddCar<EnemyControl>("Rival0", 8); }

    /// A virtual camera at `priority` on its own object.
    platform::VirtualCamera& AddVirtualCamera(const std::string& name, int priority) {
        platform::VirtualCamera& camera = Scene().CreateObject(name).AddComponent<platform::VirtualCamera>();
        camera.priority = priority;
        return camera;
    }

    /// A trigger box of `size` at `position` on the zones layer with behaviour B; `configure` sets B's
    /// fields before its creation hook runs.
    template <class B>
    B& AddZone(const std::string& name, Vector3 position, Vector3 size,
               const std::function<void(B&)>& configure = {}) {
        platform::SceneObject& zone = Scene().CreateObject(name);
        zone.SetActive(false);
        zone.SetLayer(12);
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

    std::unique_ptr<platform::Engine> engine;
};

}  // namespace present_test
