#include "platform/engine.h"

#include <algorithm>
#include <chrono>
#include <cmath>
#include <stdexcept>

#include <thread>
#include "platform/analytics.h"
#include "platform/clock.h"
#include "platform/log.h"
#include "platform/physics.h"
#include "platform/prefs_store.h"
#include "platform/registry.h"
#include "platform/render.h"
#include "platform/resources.h"
#include "platform/tasks.h"
#include "platform/timers.h"
#include "platform/tween.h"
#include "platform/ui/canvas.h"
#include "platform/window.h"

namespace platform {
namespace {
bool g_engineAlive = false;  // enforces one engine at a time; never a way to reach it
}  // namespace

#ifndef HOLDRACE_VERSION
#define HOLDRACE_VERSION "0.0.0"
#endif

std::string_view ApplicationVersion() {
    return HOLDRACE_VERSION;
}

// The services, in creation order; members are destroyed in reverse.
struct Engine::Services {
    std::unique_ptr<Clock> clock;
    VirtualClock* virtualClock = nullptr;  // the same clock when headless runs go as fast as they can
    std::unique_ptr<TimerService> timers;
    std::unique_ptr<KeyValueStore> prefs;
    std::unique_ptr<ResourceStore> resources;
    std::unique_ptr<TaskScheduler> tasks;
    std::unique_ptr<PhysicsWorld> physics;
    std::unique_ptr<TweenManager> tweens;
    std::unique_ptr<ui::UISystem> ui;  // over the scene; made right after it
    std::unique_ptr<HouseAds> ads;     // draws on the scene's canvas, times on the clock and timers
    std::unique_ptr<LocalAnalytics> analytics;
    std::unique_ptr<Window> window;      // windowed runs only; created first, destroyed last but one
    std::unique_ptr<Renderer> renderer;  // lives inside the window's context
};

Renderer* Engine::GetRenderer() {
    return services_->renderer.get();
}
Window* Engine::GetWindow() {
    return services_->window.get();
}

PhysicsWorld& Engine::Physics() {
    return *services_->physics;
}
TweenManager& Engine::Tweens() {
    return *services_->tweens;
}
ui::UISystem& Engine::UI() {
    return *services_->ui;
}
AdService& Engine::Ads() {
    return *services_->ads;
}
HouseAds* Engine::GetHouseAds() {
    return services_->ads.get();
}
AnalyticsService& Engine::Analytics() {
    return *services_->analytics;
}

void Engine::SetSleepTimeout(int timeout) {
    sleepTimeout_ = timeout;
    if (services_->window)
        services_->window->SetScreenSaverEnabled(timeout != SleepTimeout::NeverSleep);
}

ResourceStore& Engine::Resources() {
    return *services_->resources;
}

Clock& Engine::GetClock() {
    return *services_->clock;
}
TimerService& Engine::Timers() {
    return *services_->timers;
}
KeyValueStore& Engine::Prefs() {
    return *services_->prefs;
}
TaskScheduler& Engine::Tasks() {
    return *services_->tasks;
}

Engine::Engine(EngineSettings settings) : settings_(std::move(settings)), random_(settings_.seed) {
    if (g_engineAlive)
        throw std::logic_error("only one Engine may exist at a time");
    g_engineAlive = true;
    services_ = std::make_unique<Services>();
    Services& sv = *services_;
    if (!settings_.headless) {
        WindowSettings ws;
        ws.width = settings_.windowWidth;
        ws.height = settings_.windowHeight;
        ws.fullscreen = settings_.fullscreen;
        ws.vsync = settings_.vsync;
        sv.window = Window::Create(ws);
        if (sv.window)
            sv.renderer = Renderer::Create(*sv.window);
        if (!sv.window || !sv.renderer) {
            log::Error("[Engine] no window could be opened; running headless");
            sv.renderer.reset();
            sv.window.reset();
            settings_.headless = true;
        } else {
            sv.window->SetPauseCallback([this](bool paused) { SetPaused(paused); });
            sv.window->SetQuitCallback([this] { RequestQuit(); });
        }
    }
    if (settings_.headless && !settings_.realtime) {
        auto clock = std::make_unique<VirtualClock>();
        sv.virtualClock = clock.get();
        sv.clock = std::move(clock);
    } else {
        sv.clock = std::make_unique<RealClock>();
    }
    sv.timers = std::make_unique<TimerService>(*sv.clock);
    sv.prefs = settings_.dataDir.empty() ? std::make_unique<KeyValueStore>()
                                         : std::make_unique<KeyValueStore>(settings_.dataDir);
    if (!settings_.types) {
        auto platformTypes = std::make_shared<TypeRegistry>();
        RegisterTypes(*platformTypes);
        settings_.types = std::move(platformTypes);
    }
    sv.resources = std::make_unique<ResourceStore>(settings_.assetsDir, settings_.types);
    sv.tasks = std::make_unique<TaskScheduler>([this] { return time_.GameTime(); });
    sv.physics = std::make_unique<PhysicsWorld>(settings_.assetsDir / "ProjectSettings" / "physics.json");
    sv.tweens = std::make_unique<TweenManager>();
    lastClockNs_ = sv.clock->NowNs();
    scene_ = std::make_unique<Scene>(this);
    sv.physics->Attach(*scene_);
    sv.ui = std::make_unique<ui::UISystem>(*scene_, &input_);
    sv.ads = std::make_unique<HouseAds>(*scene_, *sv.ui, input_, *sv.clock, *sv.timers, sv.resources.get(),
                                        settings_.ads, settings_.seed);
    sv.analytics = std::make_unique<LocalAnalytics>(settings_.dataDir, sv.clock.get());
    if (sv.window) {
        sv.window->SetScreenSaverEnabled(sleepTimeout_ != SleepTimeout::NeverSleep);
        ui::UISystem& canvas = *sv.ui;
        Window& window = *sv.window;
        window.SetPointerCallback([&canvas](const PointerEvent& p) {
            using Kind = ui::PointerInput::Kind;
            const Kind kind = p.kind == PointerEvent::Kind::Down ? Kind::Down
                              : p.kind == PointerEvent::Kind::Up ? Kind::Up
                                                                 : Kind::Move;
            canvas.InjectPointer({kind, p.id, p.x, p.y});
        });
        window.SetKeyCallback([&canvas](const KeyEvent& k) { canvas.InjectKey(k.key, k.down); });
        window.SetTextCallback([&canvas](const std::string& text) { canvas.InjectText(text); });
        canvas.SetTextInputHandler([&window](bool on) { window.SetTextInput(on); });
        sv.renderer->SetCanvas(&canvas);
    }
}

Engine::~Engine() {
    services_->physics->Detach();  // every collider leaves the world while the scene still exists
    scene_.reset();                // components leave the services before those go
    services_->renderer.reset();   // GL objects go while the context still exists
    services_.reset();
    g_engineAlive = false;
    log::SetGameTime(-1);
}

bool Engine::LoadScene(const std::string& resourceOrPath) {
    TemplateRef scene = services_->resources->LoadScene(resourceOrPath);
    if (!scene)
        return false;  // the store has logged why
    BuildScene(scene, *scene_);
    return true;
}

void Engine::SetPaused(bool paused) {
    if (paused_ == paused)
        return;
    paused_ = paused;
    if (paused)
        services_->ui->CancelPointers();  // nothing stays pressed while the game is away
    scene_->DispatchPause(paused);
}

// One frame, in this order:
//   1. input: window events (pointers, keys and text go to the UI canvas), then input observers
//      (drivers that press and release), then the axes that UI hold areas feed;
//   2. time: the clock advances (the virtual clock runs every timer tick that became due on its worker
//      thread before returning); the frame delta is scaled and clamped;
//   3. fixed physics steps of 0.02 s from the accumulator, at most maxPhysicsStepsPerFrame (the rest of a
//      stall is dropped): OnPhysicsStep of every behaviour, the physics step, then the buffered
//      trigger/contact events;
//   4. first-frame hooks of behaviours that became effective;
//   5. OnFrame of every behaviour;
//   6. frame routines and tasks, then tweens, then the ad service (banner ads that arrived, the
//      interstitial's close countdown);
//   7. frame observers (autoplay, reports);
//   8. cameras, UI layout (also headless, at the settings' window size) and the render;
//   9. end-of-frame destruction.
void Engine::RunFrame() {
    Services& sv = *services_;
    idleSeconds_ = 0;
    if (sv.window)
        sv.window->PollEvents(input_);
    if (paused_ && sv.window) {
        // minimised or in the background: the game waits, the window keeps answering
        std::this_thread::sleep_for(std::chrono::milliseconds(20));
        lastClockNs_ = sv.clock->NowNs();
        return;
    }
    for (auto& observer : inputObservers_) observer();
    sv.ui->FeedAxes();  // hold areas destroyed or switched off since the last press let go here

    // Frame length in whole nanoseconds, so that game time adds up exactly (five 0.02 s frames are
    // 0.1 s, not a float's 0.0999999978).
    int64_t frameNs;
    if (sv.virtualClock) {
        // whole microseconds: the float setting 0.05f means 50 ms, not 50.000001 ms
        frameNs = std::llround(static_cast<double>(settings_.virtualFrameSeconds) * 1e6) * 1000;
        sv.virtualClock->Advance(frameNs);
    } else {
        int64_t now = sv.clock->NowNs();
        if (settings_.headless) {
            // headless at wall-clock speed: wait out the rest of the frame
            const auto target = std::llround(static_cast<double>(settings_.virtualFrameSeconds) * 1e9);
            if (now - lastClockNs_ < target) {
                std::this_thread::sleep_for(std::chrono::nanoseconds(target - (now - lastClockNs_)));
                now = sv.clock->NowNs();
            }
        }
        frameNs = std::min<int64_t>(now - lastClockNs_, 100'000'000);  // a long stall counts as a short frame
        lastClockNs_ = now;
    }
    if (paused_)
        frameNs = 0;
    frameNs = std::llround(static_cast<double>(frameNs) * time_.timeScale_);
    gameTimeNs_ += frameNs;
    const double frameSeconds = static_cast<double>(frameNs) * 1e-9;
    const float delta = static_cast<float>(frameSeconds);
    time_.deltaTime_ = delta;
    time_.gameTime_ = static_cast<double>(gameTimeNs_) * 1e-9;
    log::SetGameTime(gameTimeNs_ / 1000);
    ++time_.frameCount_;

    accumulator_ += frameSeconds;
    int steps = 0;
    const double step =
        static_cast<double>(std::llround(static_cast<double>(time_.fixedDeltaTime_) * 1e6)) * 1e-6;
    while (accumulator_ + 1e-9 >= step) {
        if (steps == settings_.maxPhysicsStepsPerFrame) {
            accumulator_ = 0;  // a stall never snowballs into ever more catch-up steps
            break;
        }
        time_.inPhysicsStep_ = true;
        scene_->DispatchPhysicsStep();
        sv.physics->Step(static_cast<float>(step));
        time_.inPhysicsStep_ = false;
        ++time_.stepCount_;
        accumulator_ -= step;
        ++steps;
    }

    scene_->RunFirstFrames();
    scene_->DispatchFrame();
    sv.tasks->Tick();
    sv.tweens->Update(delta);
    sv.ads->Update();
    for (auto& observer : frameObservers_) observer();
    UpdatePresentation(*scene_, delta);
    // A frame that is drawn needs its layout; a headless one lays out only when something asks.
    if (sv.renderer)
        sv.ui->Layout(sv.window ? sv.window->Width() : settings_.windowWidth,
                      sv.window ? sv.window->Height() : settings_.windowHeight);
    else
        sv.ui->RequestLayout(settings_.windowWidth, settings_.windowHeight);
    if (sv.renderer) {
        sv.renderer->Render(*scene_);
        if (!screenshotPath_.empty()) {
            if (sv.renderer->SaveScreenshot(screenshotPath_))
                log::Info("[Engine] screenshot written to {0}", screenshotPath_);
            screenshotPath_.clear();
        }
        sv.renderer->Present();
        // Without a working vsync (offscreen, some drivers) the loop would race ahead and let the driver
        // queue frames without bound; hold windowed runs to the frame rate a display would show.
        if (settings_.maxFramesPerSecond > 0) {
            const auto minFrame = std::chrono::nanoseconds(1'000'000'000LL / settings_.maxFramesPerSecond);
            const auto now = std::chrono::steady_clock::now();
            if (now - lastPresent_ < minFrame)
                std::this_thread::sleep_for(minFrame - (now - lastPresent_));
            lastPresent_ = std::chrono::steady_clock::now();
            idleSeconds_ = std::chrono::duration<double>(lastPresent_ - now).count();
        }
    }
    scene_->FlushDestroyed();
}

bool Engine::ShouldStop() const {
    return quitRequested_ || (settings_.maxSeconds > 0 && time_.gameTime_ + 1e-9 >= settings_.maxSeconds);
}

void Engine::Shutdown() {
    if (quitHooksRun_)
        return;
    quitHooksRun_ = true;
    scene_->DispatchQuit();
    scene_->FlushDestroyed();
}

int Engine::Run() {
    while (!ShouldStop()) RunFrame();
    Shutdown();
    return 0;
}

}  // namespace platform
