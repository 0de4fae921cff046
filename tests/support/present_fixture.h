// A small race world for the camera, sky and effect tests: the game's managers (the sky manager in its
// place) on a headless engine that reads tests/data/present, the player's car built in code, and the
// scene's agents holder. Every frame is 0.02 s of virtual time with one physics step.
#pragma once

#include <gtest/gtest.h>

#include <functional>
#include <ostream>
#include <string>

#include "EnemyControl.h"
#include "GameAgentsHolder.h"
#include "Gameplay/PlayerControl.h"
#include "Managers/SkyBoxManager.h"
#include "Managers/UltimateAbilityManager.h"
#include "game_fixture.h"
#include "platform/camera.h"
#include "platform/render.h"

namespace present_test {

using GameEngine::Gameplay::State;
using GameEngine::Infrastracture::Singletons::SingletonManager;
using Managers::UltimateAbilityState;
using platform::Color;
using platform::Vector3;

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

class PresentTest : public gametest::GameTest {
protected:
    PresentTest() {
        // The sky material is one per process; every test starts from the renderer's own start values.
        platform::sky::ResetToDefaults(platform::Renderer::SkyMaterial());
    }

    /// A headless engine on the test content, with the bootstrap: every manager exists and is ready.
    void Boot() {
        StartEngine("present", 5);
        Scene().CreateObject("Bootstrap").AddComponent<gametest::RaceBootstrap<>>();
    }
    double GameTime() { return engine->GetTime().GameTime(); }

    Managers::UltimateAbilityManager& Ulta() { return Manager<Managers::UltimateAbilityManager>(); }
    Managers::SkyBoxManager& Sky() { return Manager<Managers::SkyBoxManager>(); }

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
};

}  // namespace present_test
