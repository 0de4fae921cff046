// Shared set-up for the framework tests: a clean framework state and a headless engine on a virtual clock.
#pragma once

#include <gtest/gtest.h>

#include <cmath>
#include <cstdint>
#include <memory>
#include <optional>
#include <string>

#include "GameEngine/Gameplay/BaseInitManager.h"
#include "GameEngine/Infrastracture/Singletons/SingletonManager.h"
#include "game_types.h"
#include "platform/clock.h"
#include "platform/engine.h"
#include "run_process.h"

namespace framework_test {

/// Resets the framework's static state (registry, bootstrap flags, main-thread dispatch, timers) when the
/// test starts and when it ends, so tests never see each other's singletons.
class CleanFramework : public ::testing::Test {
protected:
    CleanFramework() { GameEngine::Gameplay::BaseInitManager::ResetStaticState(); }
    ~CleanFramework() override { GameEngine::Gameplay::BaseInitManager::ResetStaticState(); }
};

/// A headless engine whose virtual clock moves only when a frame runs (or when Advance is called).
/// `dataDir` empty keeps the key-value store in memory. Its scene is the registry's, as a bootstrap in
/// it would make it, so the framework's helpers (timers, resources, stored values) run without one.
class HeadlessEngine {
public:
    explicit HeadlessEngine(const std::string& dataDir = {}) {
        platform::EngineSettings settings;
        settings.assetsDir = HOLDRACE_TEST_ASSETS;
        settings.dataDir = dataDir;
        settings.headless = true;
        settings.types = gametest::GameTypes();
        engine_ = std::make_unique<platform::Engine>(settings);
        GameEngine::Infrastracture::Singletons::SingletonManager::SetScene(&engine_->GetScene());
    }
    ~HeadlessEngine() {
        if (GameEngine::Infrastracture::Singletons::SingletonManager::GetScene() == &engine_->GetScene())
            GameEngine::Infrastracture::Singletons::SingletonManager::SetScene(nullptr);
        engine_.reset();
        // The bootstrap resets the framework when it goes; a test without one leaves it to CleanFramework.
    }

    platform::Engine& Get() { return *engine_; }
    platform::Scene& Scene() { return engine_->GetScene(); }
    platform::VirtualClock& Clock() { return dynamic_cast<platform::VirtualClock&>(engine_->GetClock()); }
    /// Moves the virtual clock and runs every timer tick that became due, without running a frame (so
    /// nothing is delivered to the main thread: a stalled main thread).
    void Advance(double seconds) { Clock().Advance(std::llround(seconds * 1e9)); }
    void RunFrames(int count) {
        for (int i = 0; i < count; ++i) engine_->RunFrame();
    }
    double GameTime() { return engine_->GetTime().GameTime(); }

private:
    std::unique_ptr<platform::Engine> engine_;
};

}  // namespace framework_test
