// Thread synchronisation: the auto-reset event and the blocking-wait declaration the virtual clock needs.
#pragma once

#include <condition_variable>
#include <cstdint>
#include <mutex>

namespace platform {

/// Declares that the current thread is about to wait for another thread, for the scope's lifetime.
///
/// Inside a timer tick driven by a VirtualClock this releases the clock's barrier while the wait lasts,
/// so a tick that waits for the main thread does not deadlock the Advance the main thread is in. Outside
/// a tick it does nothing. AutoResetEvent waits declare themselves; wrap other blocking waits (a future,
/// a condition variable) in one of these when they may run inside a tick. Unlike an AutoResetEvent, which
/// hands the tick back to the barrier the moment it is set, a wait declared this way counts as blocked
/// until its thread has actually woken, so an Advance right after the wake-up may not wait for the rest
/// of the tick.
class BlockingWaitScope {
public:
    BlockingWaitScope();
    ~BlockingWaitScope();
    BlockingWaitScope(const BlockingWaitScope&) = delete;
    BlockingWaitScope& operator=(const BlockingWaitScope&) = delete;

private:
    void* tick_;  // the tick this scope blocks, or nullptr outside a tick
};

/// An event that, once set, releases exactly one waiter and then resets itself. Setting it with no
/// waiter keeps it signalled until the next wait, which then returns at once. Setting it twice before a
/// wait still releases only one wait. Waiters are released in the order they began to wait. Every
/// operation is safe from any thread.
///
/// A wait inside a virtual-clock timer tick releases the clock's barrier (see BlockingWaitScope); the Set
/// that ends the wait gives the tick back to the barrier at once, so the next Advance waits for the rest
/// of the tick.
class AutoResetEvent {
public:
    explicit AutoResetEvent(bool initiallySet = false) : signalled_(initiallySet) {}
    AutoResetEvent(const AutoResetEvent&) = delete;
    AutoResetEvent& operator=(const AutoResetEvent&) = delete;

    /// Signals the event: the longest-waiting waiter is released, or else the next wait.
    void Set();
    /// Clears a pending signal.
    void Reset();
    /// Blocks until the event is signalled, then clears the signal. No time-out.
    void Wait();
    /// As Wait(), for at most `milliseconds` (<= 0 only polls). True when the signal was taken,
    /// false on time-out (the event is then left as it was).
    bool WaitFor(int64_t milliseconds);

private:
    struct Waiter;
    /// Takes the signal, waiting up to `milliseconds` (negative: no limit; 0: no wait).
    bool Take(int64_t milliseconds);
    std::mutex mutex_;
    std::condition_variable cv_;
    Waiter* first_ = nullptr;  // blocked waits, oldest first; each lives on its waiter's stack
    Waiter* last_ = nullptr;
    bool signalled_;
};

}  // namespace platform
