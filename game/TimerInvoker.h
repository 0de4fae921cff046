// Periodic timers counted on worker threads and delivered on the main thread; Delay for one-off calls.
#pragma once

#include <functional>
#include <memory>

#include "GameEngine/Infrastracture/Types/Delegate.h"

/// A periodic timer: each tick is counted on a worker thread of the timer pool and delivered as a raised
/// OnUpdate on the main thread, through MainThreadManager::Call, at the next frame's pump run.
///
/// `period` is in seconds (see Invoker::AddTimer for the rounding); `time` is a tick limit: the timer
/// stops itself on the first tick whose count exceeds it, and that tick delivers nothing, so exactly
/// `time` ticks reach the handlers. Zero or negative means no limit.
///
/// Handlers are subscribed and unsubscribed lock-free (compare-and-swap of an immutable handler list)
/// from any thread. Stop() drops every handler, so deliveries still queued run nothing. Destroying the
/// TimerInvoker stops it. Handlers run on the main thread only.
class TimerInvoker final {
public:
    using Handler = GameEngine::Infrastracture::Types::Delegate<void()>;

    /// Starts the timer at once.
    TimerInvoker(float period, float time);
    ~TimerInvoker();
    TimerInvoker(const TimerInvoker&) = delete;
    TimerInvoker& operator=(const TimerInvoker&) = delete;

    /// Any thread. An absent handler changes nothing.
    void AddOnUpdate(Handler handler);
    /// Any thread. Removes the most recently added equal handler, if any.
    void RemoveOnUpdate(const Handler& handler);
    TimerInvoker& operator+=(Handler handler) {
        AddOnUpdate(std::move(handler));
        return *this;
    }
    TimerInvoker& operator-=(const Handler& handler) {
        RemoveOnUpdate(handler);
        return *this;
    }

    /// The tick: counts it and queues the delivery (worker thread; callable directly for tests).
    void OnTimerEvent();
    /// The delivery: raises OnUpdate with the handlers subscribed at this moment (main thread).
    void OnUpdateMainThread();
    /// No further tick starts, every handler is dropped. Any thread; idempotent; cannot be restarted.
    void Stop();

    /// Ticks counted so far (grows by exactly 1 per tick, whatever the period).
    float Elapsed() const;
    bool IsRunning() const;
    size_t HandlerCount() const;

    /// Runs `callback` once on the main thread, at the first frame after `delay` seconds have passed. The
    /// timer stops before the callback runs, so a callback that throws is never called again (the
    /// exception still reaches the main loop), and ticks a stalled main thread let pile up run nothing.
    /// An empty callback only stops its timer. Call on the main thread.
    static void Delay(float delay, std::function<void()> callback);

    class Core;

private:
    std::shared_ptr<Core> _core;
};
