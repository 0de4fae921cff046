#include "platform/engine.h"

#include <algorithm>
#include <chrono>
#include <stdexcept>

#include "platform/log.h"

namespace platform {
namespace {
Engine* g_current = nullptr;
}  // namespace

// The services, in creation order; members are destroyed in reverse.
struct Engine::Services {};

Engine* Engine::Current() { return g_current; }

Engine::Engine(EngineSettings settings) : settings_(std::move(settings)), random_(settings_.seed) {
    if (g_current) throw std::logic_error("only one Engine may exist at a time");
    g_current = this;
    services_ = std::make_unique<Services>();
    scene_ = std::make_unique<Scene>(this);
}

Engine::~Engine() {
    scene_.reset();  // components leave the services before those go
    services_.reset();
    g_current = nullptr;
}

bool Engine::LoadScene(const std::string& resourceOrPath) {
    (void)resourceOrPath;
    log::Error("[Engine] scene loading is not available yet");
    return false;
}

void Engine::SetPaused(bool paused) {
    if (paused_ == paused) return;
    paused_ = paused;
    scene_->DispatchPause(paused);
}

// One frame, in this order:
//   1. input: window events, then input observers (drivers that press and release);
//   2. time: the clock advances (the virtual clock runs every timer tick that became due on its worker
//      thread before returning); the frame delta is scaled and clamped;
//   3. fixed physics steps of 0.02 s from the accumulator, at most maxPhysicsStepsPerFrame (the rest of a
//      stall is dropped): OnPhysicsStep of every behaviour, the physics step, then the buffered
//      trigger/contact events;
//   4. first-frame hooks of behaviours that became effective;
//   5. OnFrame of every behaviour;
//   6. frame routines and tasks, then tweens;
//   7. frame observers (autoplay, reports);
//   8. cameras, UI layout and the render;
//   9. end-of-frame destruction.
void Engine::RunFrame() {
    for (auto& observer : inputObservers_) observer();

    float delta = settings_.virtualFrameSeconds;
    if (paused_) delta = 0;
    delta *= time_.timeScale_;
    time_.deltaTime_ = delta;
    time_.gameTime_ += delta;
    ++time_.frameCount_;

    accumulator_ += delta;
    int steps = 0;
    const double step = time_.fixedDeltaTime_;
    while (accumulator_ + 1e-9 >= step) {
        if (steps == settings_.maxPhysicsStepsPerFrame) {
            accumulator_ = 0;  // a stall never snowballs into ever more catch-up steps
            break;
        }
        time_.inPhysicsStep_ = true;
        scene_->DispatchPhysicsStep();
        time_.inPhysicsStep_ = false;
        ++time_.stepCount_;
        accumulator_ -= step;
        ++steps;
    }

    scene_->RunFirstFrames();
    scene_->DispatchFrame();
    for (auto& observer : frameObservers_) observer();
    scene_->FlushDestroyed();
}

int Engine::Run() {
    while (!quitRequested_) {
        RunFrame();
        if (settings_.maxSeconds > 0 && time_.gameTime_ + 1e-9 >= settings_.maxSeconds) break;
    }
    if (!quitHooksRun_) {
        quitHooksRun_ = true;
        scene_->DispatchQuit();
    }
    return 0;
}

}  // namespace platform
