/*
 * Turns the parsed options into engine settings, loads the main scene and runs frames until the
 * engine is told to stop. Work during a run hangs on observers: input observers drive the stop
 * check, the autoplay driver, the shop button and the keys, and a frame observer takes the
 * screenshot. They capture locals of the run by reference, so those locals must live as long as
 * frames are run. After the loop the last race is reported, the engine shut down and the outputs
 * checked, which together decide the exit code.
 */
#include "app.h"

#include <cstdio>
#include <cstdlib>
#include <iostream>
#include <memory>

#include "GameEngine/Gameplay/BaseInitManager.h"
#include "GameEngine/Gameplay/State.h"
#include "GameEngine/Infrastracture/Singletons/SingletonManager.h"
#include "InitManager.h"
#include "Managers/GameManager.h"
#include "RegisterTypes.h"
#include "UI/Elements/Buttons/ShopButton.h"
#include "autoplay.h"
#include "main_button_keys.h"
#include "platform/engine.h"
#include "platform/log.h"
#include "platform/prefs_store.h"
#include "platform/registry.h"
#include "platform/render.h"
#include "platform/ui.h"
#include "profile.h"
#include "race_report.h"
#include "screen_buttons.h"
#include "stop_signals.h"

namespace holdrace {
namespace {

// SDL's offscreen driver counts as a display although neither display variable need be set. A
// variable that is set but empty counts as missing.
bool HasDisplay() {
    const char* driver = std::getenv("SDL_VIDEODRIVER");
    if (driver && std::string(driver) == "offscreen")
        return true;
    const char* x = std::getenv("DISPLAY");
    const char* w = std::getenv("WAYLAND_DISPLAY");
    return (x && *x) || (w && *w);
}

}  // namespace

// Returns 2 when the options, the data folder or the report file cannot be used, 1 when the run
// fails or loses output, and 0 otherwise.
int RunGame(const Options& options, const char* argv0) {
    platform::LogLevel level = platform::LogLevel::Info;
    platform::log::ParseLevel(options.logLevel, level);
    platform::log::SetConsoleLevel(level);

    // With this option no default driver is chosen below, so a headless run has no race count to
    // end it and needs the time limit.
    if (options.openShop && options.maxSeconds <= 0 && (options.headless || !HasDisplay())) {
        std::cerr << "holdrace: --open-shop plays no race, so a headless run with it needs --max-seconds\n";
        return 2;
    }
    std::filesystem::path dataDir = ResolveDataDir(options);
    if (dataDir.empty())
        return 2;
    std::filesystem::path assetsDir = ResolveAssetsDir(options, argv0);

    platform::EngineSettings settings;
    settings.assetsDir = assetsDir;
    settings.dataDir = dataDir;
    settings.seed = options.seed;
    settings.headless = options.headless || !HasDisplay();
    // Warns only when the missing display forced the choice, not when headless was asked for.
    if (!options.headless && settings.headless)
        platform::log::Warning("[holdrace] no display found; running headless");
    settings.realtime = options.realtime;
    settings.maxSeconds = options.maxSeconds;
    settings.windowWidth = options.width;
    settings.windowHeight = options.height;
    settings.fullscreen = options.fullscreen;
    // A negative ad option keeps the engine's default, while 0 is a real value and is passed on.
    if (options.adInitDelay >= 0)
        settings.ads.initializationDelaySeconds = static_cast<float>(options.adInitDelay);
    if (options.adLoadLatency >= 0)
        settings.ads.loadLatencySeconds = static_cast<float>(options.adLoadLatency);
    if (options.adFillRate >= 0)
        settings.ads.fillRate = static_cast<float>(options.adFillRate);
    if (options.adCloseDelay >= 0)
        settings.ads.closeDelaySeconds = static_cast<float>(options.adCloseDelay);
    auto types = std::make_shared<platform::TypeRegistry>();
    platform::RegisterTypes(*types);
    ::RegisterTypes(*types);
    // The local pointer is null after this move, so both registrations have to come before it.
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
    // Stopping through RequestQuit lets the loop end normally, so the last race and the profile
    // are still reported.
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
        // After one failed write later records are dropped here, so the error is logged and the
        // quit requested only once.
        if (reportFailed || report.Write(line))
            return;
        reportFailed = true;
        platform::log::Error(
            "[holdrace] race {0} cannot be written to {1}: {2}; the run stops. The line: {3}", race.race,
            report.Name(), report.Error(), line);
        engine.RequestQuit();
    };

    // A headless run without a strategy gets the careful driver, and without a race count or time
    // limit it plays one race. With a limit of 60 seconds and no race count, races stays 0, which
    // the driver takes as no race limit, and the time ends the run.
    std::string strategyName = options.autoplay;
    int races = options.races;
    if (settings.headless && strategyName.empty() && !options.openShop)
        strategyName = "careful";
    if (settings.headless && races == 0 && options.maxSeconds <= 0)
        races = 1;
    // Declared after the engine so that it is destroyed first: its destructor unsubscribes from
    // the game's managers and needs the engine's objects to exist.
    std::unique_ptr<AutoplayDriver> driver;
    if (!strategyName.empty()) {
        driver = std::make_unique<AutoplayDriver>(engine, ParseStrategy(strategyName), races, writeRace);
        driver->SetShopping(options.shop);
        engine.AddInputObserver([&driver] { driver->OnInput(); });
    } else if (options.shop) {
        platform::log::Warning(
            "[holdrace] --shop is a habit of the autoplay driver; without --autoplay "
            "nobody shops");
    }
    // --open-shop: the start screen's Garage button is pressed once, the moment it is up
    bool shopOpened = false;
    if (options.openShop)
        engine.AddInputObserver([&engine, &shopOpened] {
            if (shopOpened)
                return;
            // If the button is missing or the press fails, the flag stays false and the next input
            // step tries again.
            if (auto* button = FindOnScreen<UI::Elements::Buttons::ShopButton>(engine))
                shopOpened = Press(engine, *button);
        });
    // a person in a window may press the screens' main buttons with the keyboard or a pad
    MainButtonKeys keys(engine);
    if (engine.GetRenderer())
        engine.AddInputObserver([&keys] { keys.OnInput(); });

    bool screenshotPending = !options.screenshot.empty();
    if (screenshotPending && !engine.GetRenderer()) {
        platform::log::Warning(
            "[holdrace] --screenshot needs a window; none is open, so no picture is taken");
        screenshotPending = false;
    }
    // --screenshot-state: the seconds count from the first time the game enters that state
    double screenshotFrom = options.screenshotState.empty() ? 0.0 : -1.0;
    bool quitAfterScreenshot = false;
    engine.AddFrameObserver([&] {
        // A negative start time means the wanted state has not been seen yet. The game manager is
        // looked up only after initialization.
        if (screenshotPending && screenshotFrom < 0 && GameEngine::Gameplay::BaseInitManager::IsInited()) {
            auto* game =
                GameEngine::Infrastracture::Singletons::SingletonManager::Get<Managers::GameManager>();
            if (game && GameEngine::Gameplay::ToString(game->gameState.Get()) == options.screenshotState)
                screenshotFrom = engine.GetTime().GameTime();
        }
        // The small tolerance absorbs rounding in the game time. If the state is first seen at 12
        // s and the delay is 2 s, the picture is requested in the first frame at 14 s or later.
        if (screenshotPending && screenshotFrom >= 0 &&
            engine.GetTime().GameTime() + 1e-9 >= screenshotFrom + options.screenshotAt) {
            engine.RequestScreenshot(options.screenshot.string());
            screenshotPending = false;
            // a picture of a screen is all such a run is for: it ends once the frame is written
            if (!options.screenshotState.empty())
                quitAfterScreenshot = true;
            // Returning here puts the quit off to the next call of this observer, so the requested
            // picture has a frame in which to be written.
            return;
        }
        if (quitAfterScreenshot) {
            quitAfterScreenshot = false;
            engine.RequestQuit();
        }
    });

    Profiler profiler(options.profile);
    bool noBootstrap = false;
    while (!engine.ShouldStop()) {
        // The frame is labelled by the race state it starts with, so this comes before the frame
        // runs. The driver reports steady racing only after the first second of a race.
        profiler.SetSteady(driver && driver->SteadyRacing());
        profiler.BeginFrame();
        engine.RunFrame();
        profiler.EndFrame(engine.LastFrameIdleSeconds());
        if (platform::Renderer* renderer = engine.GetRenderer())
            profiler.SetDrawCalls(renderer->LastFrame().drawCalls);
        // Checked once, after the first frame. A windowed run logs the error and stays open, while
        // a headless one stops and returns 1.
        if (engine.GetTime().FrameCount() == 1 && !GameEngine::Gameplay::BaseInitManager::IsInited()) {
            // Without its bootstrap the scene has no game in it: nothing would ever happen.
            const std::string scene = (assetsDir / "Scenes" / "Main.json").string();
            // Tells a scene without the component apart from one whose component failed, as the
            // two need different repairs.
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
    // a race whose end screen was still up when the run ended (a time limit, a closed window)
    if (driver)
        driver->ReportFinishedRace();
    // The last race is reported before this because its record reads the interstitial count from
    // the engine.
    engine.Shutdown();
    if (options.profile) {
        std::cout << profiler.Report(engine) << "\n";
        std::cout.flush();
    }
    // A failed write was already logged with its line, so a failure to close is logged only when
    // it is the first.
    if (!report.Close() && !reportFailed)
        platform::log::Error("[holdrace] the race lines cannot be written to {0}: {1}", report.Name(),
                             report.Error());
    // The error text is read after closing, so a failure that shows up only then also counts as
    // lost output.
    bool outputLost = reportFailed || !report.Error().empty();
    // Buffered output can fail as late as the flush, for example on a full disk, so both the C++
    // stream and the C stream are checked.
    if (options.profile && (!std::cout || std::fflush(stdout) != 0 || std::ferror(stdout))) {
        platform::log::Error("[holdrace] the profile cannot be written to standard output");
        outputLost = true;
    }
    // The whole chain of conditions is what the conditional operator tests. The driver gives up on
    // a race that cannot finish or a screen without its button.
    return outputLost || noBootstrap || (driver && driver->GaveUp()) ? 1 : 0;
}

int Main(int argc, char** argv) {
    Options options;
    // The test is whether a code is present, not its value, so a code of 0 also ends the program
    // here.
    if (auto code = ParseOptions(argc, argv, options))
        return *code;
    // Exceptions from setup or from a frame end as one message and exit code 1.
    try {
        return RunGame(options, argc > 0 ? argv[0] : nullptr);
    } catch (const std::exception& e) {
        std::cerr << "holdrace: " << e.what() << "\n";
        return 1;
    }
}

}  // namespace holdrace
