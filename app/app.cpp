#include "app.h"

#include <cstdio>
#include <cstdlib>
#include <iostream>
#include <memory>

#include "GameEngine/Gameplay/BaseInitManager.h"
#include "InitManager.h"
#include "RegisterTypes.h"
#include "autoplay.h"
#include "platform/engine.h"
#include "platform/log.h"
#include "platform/prefs_store.h"
#include "platform/registry.h"
#include "platform/render.h"
#include "platform/ui.h"
#include "profile.h"
#include "race_report.h"
#include "stop_signals.h"
#include "tap_to_start.h"

namespace holdrace {
namespace {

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
    if (options.adInitDelay >= 0)
        settings.ads.initializationDelaySeconds = static_cast<float>(options.adInitDelay);
    if (options.adLoadLatency >= 0)
        settings.ads.loadLatencySeconds = static_cast<float>(options.adLoadLatency);
    if (options.adFillRate >= 0)
        settings.ads.fillRate = static_cast<float>(options.adFillRate);
    if (options.adCloseDelay >= 0)
        settings.ads.closeDelaySeconds = static_cast<float>(options.adCloseDelay);
    std::string strategyName = options.autoplay;
    if (settings.headless && strategyName.empty())
        strategyName = "careful";
    // The driver starts the next race straight after the end screen's button delay, whatever covers the
    // screen; until it waits for the interstitial to be closed, a driven run's close button works at once
    // (unless --ad-close-delay says otherwise), so the ad never eats into the next race.
    if (!strategyName.empty() && options.adCloseDelay < 0)
        settings.ads.closeDelaySeconds = 0;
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
        if (StopRequested())
            engine.RequestQuit();
    });

    // Race lines: one JSON object per finished race, on standard output unless --report names a file.
    // A line that cannot be written stops the run (it goes to the log instead), so that no race is
    // lost without a word.
    RaceReport report;
    if (!report.Open(options.report)) {
        std::cerr << "holdrace: cannot write the report file " << options.report << ": " << report.Error()
                  << "\n";
        return 2;
    }
    bool reportFailed = false;
    auto writeRace = [&](const RaceRecord& race) {
        const std::string line = race.ToJson();
        if (reportFailed || report.Write(line))
            return;
        reportFailed = true;
        platform::log::Error(
            "[holdrace] race {0} cannot be written to {1}: {2}; the run stops. The line: {3}", race.race,
            report.Name(), report.Error(), line);
        engine.RequestQuit();
    };

    int races = options.races;
    if (settings.headless && races == 0 && options.maxSeconds <= 0)
        races = 1;
    std::unique_ptr<AutoplayDriver> driver;
    if (!strategyName.empty()) {
        driver = std::make_unique<AutoplayDriver>(engine, ParseStrategy(strategyName), races, writeRace);
        engine.AddInputObserver([&driver] { driver->OnInput(); });
    }
    // Until the driver presses the interstitial's close button itself, a driven run presses it as soon as
    // it works, through the UI as a finger would: the ad blocks every input while it shows.
    if (driver) {
        engine.AddFrameObserver([&engine] {
            platform::HouseAds* ads = engine.GetHouseAds();
            if (ads && ads->InterstitialClosable())
                if (const platform::ui::RectLayout* close = ads->InterstitialCloseButton())
                    engine.UI().Tap(*close);
        });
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
    bool noBootstrap = false;
    while (!engine.ShouldStop()) {
        profiler.SetSteady(driver && driver->SteadyRacing());
        profiler.BeginFrame();
        engine.RunFrame();
        profiler.EndFrame(engine.LastFrameIdleSeconds());
        if (platform::Renderer* renderer = engine.GetRenderer())
            profiler.SetDrawCalls(renderer->LastFrame().drawCalls);
        if (engine.GetTime().FrameCount() == 1 && !GameEngine::Gameplay::BaseInitManager::IsInited()) {
            // Without its bootstrap the scene has no game in it: nothing would ever happen.
            const std::string scene = (assetsDir / "Scenes" / "Main.json").string();
            if (!engine.GetScene().FindObjectOfType<InitManager>())
                platform::log::Error(
                    "[holdrace] {0}: no active object has an InitManager component, so the "
                    "game never starts",
                    scene);
            else
                platform::log::Error(
                    "[holdrace] {0}: the InitManager did not start the game (see the errors above)", scene);
            if (settings.headless) {
                noBootstrap = true;
                engine.RequestQuit();
            }
        }
    }
    engine.Shutdown();
    if (options.profile) {
        std::cout << profiler.Report(engine) << "\n";
        std::cout.flush();
    }
    if (!report.Close() && !reportFailed)
        platform::log::Error("[holdrace] the race lines cannot be written to {0}: {1}", report.Name(),
                             report.Error());
    bool outputLost = reportFailed || !report.Error().empty();
    if (options.profile && (!std::cout || std::fflush(stdout) != 0 || std::ferror(stdout))) {
        platform::log::Error("[holdrace] the profile cannot be written to standard output");
        outputLost = true;
    }
    return outputLost || noBootstrap || (driver && driver->GaveUp()) ? 1 : 0;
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
