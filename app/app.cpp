#include "app.h"

#include <csignal>
#include <cstdlib>
#include <fstream>
#include <iostream>
#include <memory>

#include "RegisterTypes.h"
#include "autoplay.h"
#include "platform/engine.h"
#include "platform/log.h"
#include "platform/prefs_store.h"
#include "platform/registry.h"
#include "platform/render.h"
#include "profile.h"
#include "tap_to_start.h"

namespace holdrace {
namespace {

volatile std::sig_atomic_t g_stopSignal = 0;

void OnStopSignal(int) {
    g_stopSignal = 1;
}

void InstallStopSignals() {
    struct sigaction sa {};
    sa.sa_handler = OnStopSignal;
    sigemptyset(&sa.sa_mask);
    sigaction(SIGINT, &sa, nullptr);
    sigaction(SIGTERM, &sa, nullptr);
}

bool HasDisplay() {
    const char* driver = std::getenv("SDL_VIDEODRIVER");
    if (driver && std::string(driver) == "offscreen")
        return true;
    const char* x = std::getenv("DISPLAY");
    const char* w = std::getenv("WAYLAND_DISPLAY");
    return (x && *x) || (w && *w);
}

}  // namespace

int RunGame(const Options& options, const char* argv0) {
    platform::LogLevel level = platform::LogLevel::Info;
    platform::log::ParseLevel(options.logLevel, level);
    platform::log::SetConsoleLevel(level);

    std::filesystem::path dataDir = ResolveDataDir(options);
    if (dataDir.empty())
        return 2;
    std::filesystem::path assetsDir = ResolveAssetsDir(options, argv0);

    platform::EngineSettings settings;
    settings.assetsDir = assetsDir;
    settings.dataDir = dataDir;
    settings.seed = options.seed;
    settings.headless = options.headless || !HasDisplay();
    if (!options.headless && settings.headless)
        platform::log::Warning("[holdrace] no display found; running headless");
    settings.realtime = options.realtime;
    settings.maxSeconds = options.maxSeconds;
    settings.windowWidth = options.width;
    settings.windowHeight = options.height;
    settings.fullscreen = options.fullscreen;
    auto types = std::make_shared<platform::TypeRegistry>();
    platform::RegisterTypes(*types);
    ::RegisterTypes(*types);
    settings.types = std::move(types);

    InstallStopSignals();
    platform::Engine engine(settings);
    // A second run on the same saves never writes them (the store is read-only); a run with a window
    // goes on and can show it, a run without one would only throw its results away.
    if (engine.Prefs().IsHeldByAnotherProcess() && engine.Settings().headless) {
        platform::log::Error(
            "[holdrace] another instance of the game is using the save folder {0}; a headless run does "
            "not start without saving",
            dataDir.string());
        return 1;
    }
    if (!engine.LoadScene("Scenes/Main")) {
        platform::log::Error("[holdrace] the main scene could not be loaded from {0}", assetsDir.string());
        return 1;
    }
    engine.AddInputObserver([&engine] {
        if (g_stopSignal)
            engine.RequestQuit();
    });

    // Race lines: one JSON object per finished race, on standard output unless --report names a file.
    std::ofstream reportFile;
    if (!options.report.empty()) {
        reportFile.open(options.report, std::ios::out | std::ios::trunc);
        if (!reportFile) {
            std::cerr << "holdrace: cannot write the report file " << options.report << "\n";
            return 2;
        }
    }
    std::ostream& report = options.report.empty() ? std::cout : reportFile;

    std::string strategyName = options.autoplay;
    int races = options.races;
    if (settings.headless && strategyName.empty())
        strategyName = "careful";
    if (settings.headless && races == 0 && options.maxSeconds <= 0)
        races = 1;
    std::unique_ptr<AutoplayDriver> driver;
    if (!strategyName.empty()) {
        driver = std::make_unique<AutoplayDriver>(
            engine, ParseStrategy(strategyName), races,
            [&report](const RaceRecord& race) { report << race.ToJson() << std::endl; });
        engine.AddInputObserver([&driver] { driver->OnInput(); });
    }
    // a person in a window starts each race with a tap
    std::unique_ptr<TapToStart> tapToStart;
    if (!driver && engine.GetRenderer()) {
        tapToStart = std::make_unique<TapToStart>(engine);
        engine.AddInputObserver([&tapToStart] { tapToStart->OnInput(); });
    }

    bool screenshotPending = !options.screenshot.empty();
    if (screenshotPending && !engine.GetRenderer()) {
        platform::log::Warning(
            "[holdrace] --screenshot needs a window; none is open, so no picture is taken");
        screenshotPending = false;
    }
    engine.AddFrameObserver([&] {
        if (screenshotPending && engine.GetTime().GameTime() + 1e-9 >= options.screenshotAt) {
            engine.RequestScreenshot(options.screenshot.string());
            screenshotPending = false;
        }
    });

    Profiler profiler(options.profile);
    while (!engine.ShouldStop()) {
        profiler.SetSteady(driver && driver->SteadyRacing());
        profiler.BeginFrame();
        engine.RunFrame();
        profiler.EndFrame(engine.LastFrameIdleSeconds());
        if (platform::Renderer* renderer = engine.GetRenderer())
            profiler.SetDrawCalls(renderer->LastFrame().drawCalls);
    }
    engine.Shutdown();
    if (options.profile)
        std::cout << profiler.Report(engine) << std::endl;
    return driver && driver->GaveUp() ? 1 : 0;
}

int Main(int argc, char** argv) {
    Options options;
    if (auto code = ParseOptions(argc, argv, options))
        return *code;
    try {
        return RunGame(options, argc > 0 ? argv[0] : nullptr);
    } catch (const std::exception& e) {
        std::cerr << "holdrace: " << e.what() << "\n";
        return 1;
    }
}

}  // namespace holdrace
