// Thread-pool timers: callbacks on worker threads after a due time and then every period.
#pragma once

#include <cstddef>
#include <cstdint>
#include <functional>
#include <memory>

namespace platform {

class Clock;

namespace detail {
struct TimerState;
class TimerCore;
}  // namespace detail

/// A reference to one timer of a TimerService. Copies refer to the same timer and compare equal; an
/// empty (default) Timer refers to none. A Timer does not own its timer: dropping every copy leaves it
/// running until Dispose or the end of its service.
class Timer {
public:
    Timer() = default;

    /// Stops the timer: after Dispose returns no new tick starts; a tick already running may finish
    /// (Dispose does not wait for it, so a tick may dispose its own timer). The callback is released once
    /// no tick uses it. Any thread; idempotent; harmless on an empty Timer or after the service is gone.
    void Dispose();
    /// True until the timer is disposed, its service ends, or a one-shot timer has started its tick.
    bool IsActive() const;
    /// True when this refers to a timer.
    explicit operator bool() const { return state_ != nullptr; }
    friend bool operator==(const Timer&, const Timer&) = default;

private:
    friend class detail::TimerCore;
    explicit Timer(std::shared_ptr<detail::TimerState> state) : state_(std::move(state)) {}
    std::shared_ptr<detail::TimerState> state_;
};

struct TimerServiceSettings {
    int workerThreads = 2;  ///< worker threads started with the service (at least 1)
    /// The pool adds a thread when a tick is due and every worker is busy (blocked ticks hold theirs),
    /// up to this many.
    int maxWorkerThreads = 16;
    /// On destruction, how long (real milliseconds) to wait for running ticks before leaving the threads
    /// that still run one behind (logged). A tick blocked on a main thread that has stopped would
    /// otherwise hang the shutdown.
    int64_t shutdownWaitMs = 2000;
};

/// Thread-pool timers read against one Clock.
///
/// A timer's callback runs on a worker thread of the service's small pool: first `dueMs` after creation,
/// then every `periodMs`. Ticks of one timer never overlap: a tick that comes due while the previous tick
/// of the same timer still runs is skipped, and late ticks are not made up (a timer ticks at most once
/// per period slot). Ticks of different timers may run at the same time on different workers.
///
/// With a VirtualClock the service attaches to the clock and its ticks are driven by
/// VirtualClock::Advance (see there: one tick at a time, in due order, on a worker thread). With any
/// other clock a scheduler thread starts ticks when the clock reaches their due times.
///
/// An exception that escapes a callback is caught and logged as an error; a periodic timer keeps ticking.
/// The clock must outlive the service. Create and Dispose are safe from any thread, callbacks included.
class TimerService {
public:
    using Callback = std::function<void()>;

    explicit TimerService(Clock& clock, TimerServiceSettings settings = {});
    /// Disposes every timer, then waits for running ticks (see shutdownWaitMs) and ends the threads.
    ~TimerService();
    TimerService(const TimerService&) = delete;
    TimerService& operator=(const TimerService&) = delete;

    /// Starts a timer. `dueMs`: whole milliseconds until the first tick (0 = as soon as possible).
    /// `periodMs`: whole milliseconds between ticks; 0 makes a one-shot timer that ticks once and is done.
    /// Negative values are taken as 0 with a warning. An empty callback creates nothing (logged) and
    /// returns an empty Timer.
    Timer Create(Callback callback, int64_t dueMs, int64_t periodMs);

    /// Timers not yet disposed or finished. Any thread; a snapshot.
    size_t ActiveCount() const;
    /// True when ticks are driven by a VirtualClock.
    bool IsVirtual() const;

private:
    std::shared_ptr<detail::TimerCore> core_;
};

}  // namespace platform
