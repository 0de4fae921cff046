/*
 * Keeps the running timers in the list of one object that is created on demand. One mutex guards
 * the record of instances and another, in each Invoker, guards its list; neither is held while the
 * other is taken, nor while a timer is created or disposed. Release detaches the current object
 * before emptying it, so a Get that comes in between makes a new one.
 */
#include "Invoker.h"

#include <algorithm>
#include <cmath>
#include <memory>
#include <utility>

#include "GameEngine/Infrastracture/Singletons/SingletonManager.h"
#include "platform/log.h"
#include "platform/scene.h"

namespace {

struct Instances {
    std::mutex mutex;
    Invoker* current = nullptr;                 // guarded by mutex
    std::vector<std::unique_ptr<Invoker>> all;  // guarded by mutex: current and released ones
};

Instances& GetInstances() {
    static auto* instances = new Instances();  // never destroyed: timer ticks may reach it at exit
    return *instances;
}

}  // namespace

Invoker& Invoker::Get() {
    Instances& in = GetInstances();
    std::lock_guard lock(in.mutex);
    if (!in.current) {
        // The constructor is private, which rules out std::make_unique here.
        in.all.push_back(std::unique_ptr<Invoker>(new Invoker()));
        in.current = in.all.back().get();
    }
    return *in.current;
}

void Invoker::Release() {
    Instances& in = GetInstances();
    Invoker* released = nullptr;
    {
        std::lock_guard lock(in.mutex);
        released = std::exchange(in.current, nullptr);
    }
    if (!released)
        return;
    std::vector<platform::Timer> timers;
    {
        std::lock_guard lock(released->_mutex);
        timers.swap(released->timers);
    }
    // The timers were swapped out under the lock and are disposed after it, so a tick that calls
    // RemoveTimer meanwhile does not have to wait for the whole loop.
    for (platform::Timer& timer : timers) timer.Dispose();
}

void Invoker::Init() {
    std::lock_guard lock(_mutex);
    timers = {};
}

int64_t Invoker::ToWholeMilliseconds(float seconds) {
    // The negated comparison also catches NaN, which fails every ordering test and would be
    // undefined to convert.
    if (!(seconds > 0))
        return 0;
    // float arithmetic, so that 0.7 s gives 700 ms as written rather than 699 from its double expansion
    float ms = seconds * 1000.0f;
    if (ms >= 9.2233720e18f)
        return INT64_MAX;  // 2^63: beyond it the conversion is undefined
    return static_cast<int64_t>(ms);
}

platform::Timer Invoker::AddTimer(std::function<void()> callback, float time) {
    if (!(time >= 0)) {
        platform::log::Warning("[Invoker::AddTimer] period {0} s is not a non-negative number; 0 is used",
                               time);
        time = 0;
    }
    platform::Scene* scene = GameEngine::Infrastracture::Singletons::SingletonManager::GetScene();
    platform::TimerService* service = scene ? scene->Timers() : nullptr;
    if (!service) {
        platform::log::Error("[Invoker::AddTimer] no engine is running; the timer is not started");
        return {};
    }
    // A positive time below one millisecond also ends up as a one-shot timer: 0.0004 s gives 0.4,
    // which truncates to 0.
    int64_t ms = ToWholeMilliseconds(time);
    platform::Timer timer = service->Create(std::move(callback), ms, ms);
    // A timer that did not start is returned empty and stays out of the list.
    if (!timer)
        return timer;
    std::lock_guard lock(_mutex);
    timers.push_back(timer);
    return timer;
}

void Invoker::RemoveTimer(const platform::Timer& timer) {
    if (!timer)
        return;
    platform::Timer found;
    {
        std::lock_guard lock(_mutex);
        // Finding and erasing happen under one lock, so of two threads removing the same timer,
        // one takes it and disposes it while the other finds nothing and returns.
        auto it = std::find(timers.begin(), timers.end(), timer);
        if (it == timers.end())
            return;
        found = *it;
        timers.erase(it);
    }
    found.Dispose();
}

size_t Invoker::TimerCount() const {
    std::lock_guard lock(_mutex);
    return timers.size();
}
