// The engine: owns the scene and every platform service, and runs the main loop.
#pragma once

#include <chrono>
#include <cstdint>
#include <filesystem>
#include <functional>
#include <memory>
#include <random>
#include <string>
#include <string_view>

#include "platform/ads.h"
#include "platform/input.h"
#include "platform/scene.h"

namespace platform {

class Clock;
class TimerService;
class TaskScheduler;
class ResourceStore;
class TypeRegistry;
class KeyValueStore;
class PhysicsWorld;
class TweenManager;
class Renderer;
class Window;
class AnalyticsService;
namespace ui {
class UISystem;
}

/// The application's version string (the build's project version, "0.1.0").
std::string_view ApplicationVersion();

/// Screen sleep time-outs for Engine::SetSleepTimeout, besides a number of seconds.
namespace SleepTimeout {
/// The screen never dims or sleeps while the game runs.
inline constexpr int NeverSleep = -1;
/// The device's own setting (the default).
inline constexpr int SystemSetting = -2;
}  // namespace SleepTimeout

/// Frame and game time. Read on the main thread.
class Time {
public:
    /// Seconds the current frame advances the game (scaled); 0 while paused.
    float DeltaTime() const { return deltaTime_; }
    /// The fixed physics step in seconds (0.02).
    float FixedDeltaTime() const { return fixedDeltaTime_; }
    /// Game seconds since start-up (sum of frame deltas).
    double GameTime() const { return gameTime_; }
    float TimeScale() const { return timeScale_; }
    void SetTimeScale(float s) { timeScale_ = s < 0 ? 0 : s; }
    uint64_t FrameCount() const { return frameCount_; }
    uint64_t PhysicsStepCount() const { return stepCount_; }
    /// True inside the fixed-step part of the frame.
    bool InPhysicsStep() const { return inPhysicsStep_; }

private:
    friend class Engine;
    float deltaTime_ = 0;
    float fixedDeltaTime_ = 0.02f;
    double gameTime_ = 0;
    float timeScale_ = 1;
    uint64_t frameCount_ = 0;
    uint64_t stepCount_ = 0;
    bool inPhysicsStep_ = false;
};

/// The shared random generator (seedable, deterministic for a seed). Main thread only.
class Random {
public:
    explicit Random(uint64_t seed = 1) : engine_(seed) {}
    void Seed(uint64_t seed) { engine_.seed(seed); }
    /// Uniform in [min, max) for floats (max when min == max).
    float Range(float min, float max);
    /// Uniform integer in [min, max) (min when max <= min).
    int Range(int min, int max);
    /// Uniform in [0, 1].
    float Value();

private:
    std::mt19937_64 engine_;
};

struct EngineSettings {
    std::filesystem::path assetsDir;  ///< folder holding Resources/, Scenes/ and the project settings
    std::filesystem::path dataDir;    ///< saves (prefs.sqlite3) and other player files
    /// The types content may name, filled by each layer's RegisterTypes before the engine is created;
    /// the engine's resource store and every template loaded there share it. Empty: the engine makes
    /// one with the platform's own types only.
    std::shared_ptr<const TypeRegistry> types;
    uint64_t seed = 1;
    bool headless = true;               ///< no window, no GL; virtual clock unless realtime
    bool realtime = false;              ///< headless at wall-clock speed (real clock)
    double maxSeconds = 0;              ///< stop after this much game time; 0 = no limit
    int maxPhysicsStepsPerFrame = 8;    ///< bound on catch-up steps, so a stall never snowballs
    float virtualFrameSeconds = 0.02f;  ///< frame length of headless runs (one physics step per frame)
    int windowWidth = 540, windowHeight = 960;
    bool fullscreen = false;
    bool vsync = true;
    int maxFramesPerSecond =
        60;               ///< windowed runs wait out the rest of a frame shorter than this; 0 = no cap
    HouseAdSettings ads;  ///< the shipped ad service's start-up time, load time, fill and close countdown
};

/// Owns the scene and the services, in creation order (destroyed in reverse). There is no global way
/// to reach it: components reach its services through their Scene, and whoever created it holds it.
/// One engine exists at a time (the log's game time and the sky material are process-wide); creating a
/// second one throws std::logic_error.
class Engine {
public:
    explicit Engine(EngineSettings settings);
    ~Engine();
    Engine(const Engine&) = delete;
    Engine& operator=(const Engine&) = delete;

    const EngineSettings& Settings() const { return settings_; }
    Scene& GetScene() { return *scene_; }
    Time& GetTime() { return time_; }
    Random& GetRandom() { return random_; }
    Input& GetInput() { return input_; }
    Clock& GetClock();
    TimerService& Timers();
    TaskScheduler& Tasks();
    ResourceStore& Resources();
    KeyValueStore& Prefs();
    PhysicsWorld& Physics();
    TweenManager& Tweens();
    /// The scene's UI canvases: laid out every frame (headless too, at the window size of the settings),
    /// fed by the window's pointers, keys and text, and drawn by the renderer.
    ui::UISystem& UI();
    /// nullptr in headless runs.
    Renderer* GetRenderer();
    Window* GetWindow();
    /// The ad service (headless too: its banner and interstitial are canvases like any other).
    AdService& Ads();
    /// The same service as the shipped house ads, for drivers and tests that look at what it shows;
    /// nullptr when the engine runs another ad service.
    HouseAds* GetHouseAds();
    /// The analytics service: events go to "analytics.jsonl" in the data folder (in memory without one).
    AnalyticsService& Analytics();

    /// The screen sleep time-out: seconds of idling before the display sleeps, or SleepTimeout::NeverSleep
    /// or SleepTimeout::SystemSetting (the default). On the desktop any number of seconds is the system's
    /// own time-out; only NeverSleep keeps the display on. Headless runs just remember it.
    void SetSleepTimeout(int timeout);
    int GetSleepTimeout() const { return sleepTimeout_; }

    /// Loads a scene file (JSON template of root objects) into the scene. False (and logged) on error.
    bool LoadScene(const std::string& resourceOrPath);

    /// Runs one frame in the documented order (see engine.cpp); its length comes from the engine's clock
    /// (a fixed virtualFrameSeconds on the virtual clock).
    void RunFrame();
    /// Runs frames until quit is requested, the window closes or maxSeconds of game time pass.
    /// Calls the quit hooks before returning. Returns the process exit code (0).
    int Run();
    void RequestQuit() { quitRequested_ = true; }
    /// True once quit was requested, the window closed or maxSeconds of game time have passed.
    bool ShouldStop() const;
    /// Runs the quit hooks (once; later calls do nothing). Run() calls it before returning; a caller
    /// that drives RunFrame itself calls it when done.
    void Shutdown();
    bool QuitRequested() const { return quitRequested_; }
    /// Pauses or resumes the game (focus lost / minimised): behaviours get OnPause(paused).
    void SetPaused(bool paused);
    bool Paused() const { return paused_; }

    /// Real seconds the last RunFrame spent waiting for the frame-rate cap (not working).
    double LastFrameIdleSeconds() const { return idleSeconds_; }
    /// Writes the next rendered frame to a PNG file (windowed runs; ignored headless).
    void RequestScreenshot(std::string pngPath) { screenshotPath_ = std::move(pngPath); }

    /// Called once per frame after OnFrame, before the render (the autoplay driver, profilers).
    void AddFrameObserver(std::function<void()> observer) { frameObservers_.push_back(std::move(observer)); }
    /// Called right after input is polled, before the physics steps (drivers that feed input).
    void AddInputObserver(std::function<void()> observer) { inputObservers_.push_back(std::move(observer)); }

private:
    struct Services;  // the platform services, created in dependency order (engine.cpp)

    EngineSettings settings_;
    Time time_;
    Random random_;
    Input input_;
    std::unique_ptr<Services> services_;
    std::unique_ptr<Scene> scene_;
    std::vector<std::function<void()>> frameObservers_;
    std::vector<std::function<void()>> inputObservers_;
    std::string screenshotPath_;
    std::chrono::steady_clock::time_point lastPresent_{};
    double idleSeconds_ = 0;
    double accumulator_ = 0;
    int64_t gameTimeNs_ = 0;
    int64_t lastClockNs_ = 0;
    bool quitRequested_ = false;
    bool paused_ = false;
    int sleepTimeout_ = SleepTimeout::SystemSetting;
    bool quitHooksRun_ = false;
};

}  // namespace platform
