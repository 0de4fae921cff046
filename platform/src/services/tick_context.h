// Bookkeeping shared by the timer workers, the virtual clock barrier and blocking waits.
#pragma once

#include <condition_variable>
#include <cstdint>
#include <mutex>

namespace platform::services {

/// The barrier's view of one tick run under a virtual clock. The barrier waits until the tick is done,
/// blocked (inside a BlockingWaitScope) or released (it outlived the stall limit).
struct TickTicket {
    std::mutex mutex;
    std::condition_variable cv;
    bool done = false;      // the callback has returned
    int blocked = 0;        // nesting depth of BlockingWaitScopes the tick is in
    bool released = false;  // the barrier stopped waiting for it after the stall limit

    /// True when a barrier need not (or may no longer) wait for this tick. Caller holds `mutex`.
    bool SettledLocked() const { return done || blocked > 0 || released; }
};

/// The ticket of the virtual-clock tick running on this thread, or nullptr.
TickTicket*& CurrentTicket();
/// True while this thread runs a timer callback, on any clock.
bool& InTimerTick();

/// Marks the tick of `ticket` (nullptr: none) as entering or leaving a blocking wait.
void BlockTicket(TickTicket* ticket);
void UnblockTicket(TickTicket* ticket);

/// Waits until `ticket` is settled. With `stallLimitMs` > 0, gives up after that many real milliseconds
/// of one unbroken wait on a running, unblocked tick, marks it released and returns false.
bool WaitSettled(TickTicket& ticket, int64_t stallLimitMs);

/// Adds with saturation at the int64 limits.
inline int64_t SaturatingAdd(int64_t a, int64_t b) {
    int64_t out;
    if (__builtin_add_overflow(a, b, &out))
        return b > 0 ? INT64_MAX : INT64_MIN;
    return out;
}

/// Whole milliseconds to nanoseconds, saturating.
inline int64_t MsToNs(int64_t ms) {
    int64_t out;
    if (__builtin_mul_overflow(ms, int64_t{1000000}, &out))
        return ms > 0 ? INT64_MAX : INT64_MIN;
    return out;
}

}  // namespace platform::services
