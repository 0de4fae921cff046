// The one time source of a run: monotonic time for frames and timers, and the wall clock derived from it.
#pragma once

#include <atomic>
#include <chrono>
#include <cstdint>
#include <mutex>
#include <optional>
#include <string>
#include <vector>

namespace platform {

/// Calendar fields of a DateTime in its own zone.
struct CalendarTime {
    int year = 1970;
    int month = 1;        ///< 1 … 12
    int day = 1;          ///< 1 … 31
    int hour = 0;         ///< 0 … 23
    int minute = 0;       ///< 0 … 59
    int second = 0;       ///< 0 … 59
    int millisecond = 0;  ///< 0 … 999
    int dayOfWeek = 4;    ///< 0 = Sunday … 6 = Saturday
};

/// An instant on the wall clock with the offset of the zone it is read in (0 for UTC).
///
/// Comparisons and differences use the instant only, so a local and a UTC reading of the same moment
/// compare equal and a change of the zone offset (daylight saving) never moves a comparison. The
/// representable range is that of signed 64-bit nanoseconds around 1970 (about 1677 … 2262); arithmetic
/// saturates at MinValue()/MaxValue() instead of overflowing.
class DateTime {
public:
    /// 1970-01-01 00:00:00 UTC.
    constexpr DateTime() = default;
    /// `unixNs` nanoseconds since 1970-01-01 00:00:00 UTC, read in a zone `utcOffsetSeconds` east of UTC.
    static constexpr DateTime FromUnixNs(int64_t unixNs, int32_t utcOffsetSeconds = 0) {
        DateTime d;
        d.unixNs_ = unixNs;
        d.offsetSeconds_ = utcOffsetSeconds;
        return d;
    }
    /// The earliest representable instant, in UTC; "no time recorded" for fields that need one.
    static constexpr DateTime MinValue() { return FromUnixNs(INT64_MIN); }
    /// The latest representable instant, in UTC.
    static constexpr DateTime MaxValue() { return FromUnixNs(INT64_MAX); }

    constexpr int64_t UnixNs() const { return unixNs_; }
    /// Seconds east of UTC of the zone this reading belongs to; 0 for UTC readings.
    constexpr int32_t UtcOffsetSeconds() const { return offsetSeconds_; }
    /// The same instant read in UTC.
    constexpr DateTime ToUtc() const { return FromUnixNs(unixNs_); }
    std::chrono::system_clock::time_point TimePoint() const;

    /// Year, month, day and time of day in this reading's zone.
    CalendarTime Calendar() const;
    /// "YYYY-MM-DD HH:MM:SS.mmm" in this reading's zone.
    std::string ToString() const;

    /// Later by `ns` nanoseconds (earlier when negative); saturating.
    DateTime AddNs(int64_t ns) const;
    /// Later by `seconds` (rounded to the nearest nanosecond); saturating, NaN adds nothing.
    DateTime AddSeconds(double seconds) const;
    DateTime AddMilliseconds(double milliseconds) const { return AddSeconds(milliseconds / 1000.0); }
    /// This instant minus `earlier`, in seconds (negative when `earlier` is later).
    double SecondsSince(DateTime earlier) const;

    friend constexpr bool operator==(DateTime a, DateTime b) { return a.unixNs_ == b.unixNs_; }
    friend constexpr auto operator<=>(DateTime a, DateTime b) { return a.unixNs_ <=> b.unixNs_; }

private:
    int64_t unixNs_ = 0;
    int32_t offsetSeconds_ = 0;
};

/// The time source every part of a run reads: frame time, game time, the wall clock and the timers.
///
/// NowNs() is monotonic. The wall clock is the wall time at which the clock started plus NowNs(), so
/// local and UTC readings always come from the same clock and move exactly with it. All reads are
/// safe from any thread.
class Clock {
public:
    virtual ~Clock() = default;
    Clock(const Clock&) = delete;
    Clock& operator=(const Clock&) = delete;

    /// Nanoseconds since the clock started; never decreases.
    virtual int64_t NowNs() const = 0;
    /// The wall clock now, in UTC.
    DateTime UtcNow() const;
    /// The wall clock now, in the local zone (the same instant as UtcNow()).
    DateTime LocalNow() const;
    /// Wall time (ns since 1970 UTC) at which NowNs() read 0.
    int64_t StartUnixNs() const { return startUnixNs_.load(std::memory_order_acquire); }

protected:
    explicit Clock(int64_t startUnixNs) : startUnixNs_(startUnixNs) {}
    /// Seconds east of UTC of the local zone at the wall time `unixNs`.
    virtual int32_t LocalOffsetAt(int64_t unixNs) const = 0;

    std::atomic<int64_t> startUnixNs_;
};

/// Real time: a steady clock, with the machine's wall time at construction and its local zone.
class RealClock final : public Clock {
public:
    RealClock();
    int64_t NowNs() const override;

protected:
    int32_t LocalOffsetAt(int64_t unixNs) const override;

private:
    std::chrono::steady_clock::time_point start_;
};

/// Settings of a virtual clock. The defaults make every run start at the same wall time in the same
/// zone, so headless runs repeat exactly on any machine.
struct VirtualClockSettings {
    int64_t startUnixNs = 1767225600LL * 1000000000LL;  ///< 2026-01-01 00:00:00 UTC
    int32_t utcOffsetSeconds = 0;                       ///< the fixed local zone of the run
    /// How long (real milliseconds) Advance waits for one timer tick that neither finishes nor declares
    /// a blocking wait (BlockingWaitScope) before it logs a warning and goes on without it. 0 = no limit.
    int64_t stallLimitMs = 2000;
    /// Bound on ticks run by one Advance, against a tick that keeps creating timers due at once.
    int64_t maxTicksPerAdvance = 1000000;
};

/// A clock that moves only when told to (headless runs and tests).
///
/// The barrier: Advance(ns) moves the time forward and returns only after every timer tick that became
/// due at or before the new time has run on its worker thread. Ticks run one at a time, in due-time
/// order (ties by the order in which the timers were created), and NowNs() reads the tick's due time
/// while it runs, so a run is exact and repeatable.
///
/// Blocking ticks: a tick that waits for another thread inside a BlockingWaitScope (every
/// AutoResetEvent wait is one) releases the barrier for as long as it waits, so a tick that waits for
/// the main thread does not deadlock the Advance that the main thread is in. The tick carries on once
/// woken; the next Advance first waits for it to finish or block again. While a tick of a timer is
/// still blocked, later ticks of that timer that come due are skipped (ticks of one timer never
/// overlap). A tick that blocks without declaring it is waited for up to `stallLimitMs`, then released
/// with a warning.
class VirtualClock final : public Clock {
public:
    explicit VirtualClock(VirtualClockSettings settings = {});
    ~VirtualClock() override;

    int64_t NowNs() const override { return nowNs_.load(std::memory_order_acquire); }

    /// Moves the time forward by `ns` (>= 0; negative is refused with a warning) and runs the barrier.
    /// Call from one thread (the main loop); calling it from inside a timer tick is refused with an
    /// error, since the tick would wait for itself.
    void Advance(int64_t ns);
    /// Moves only the wall clock (UtcNow, LocalNow) by `ns`, as when the device's clock is changed;
    /// NowNs() and the timers are not affected.
    void ShiftWallClock(int64_t ns);
    const VirtualClockSettings& Settings() const { return settings_; }

    /// When the next item of a Driven runs: due time on this clock and a creation sequence for ties.
    struct DueSlot {
        int64_t dueNs = 0;
        uint64_t sequence = 0;
        friend auto operator<=>(const DueSlot&, const DueSlot&) = default;
    };
    /// Work scheduled on virtual time. The timer service implements it; a service on a virtual clock
    /// attaches itself for its lifetime. Called with the clock's driver lock held.
    class Driven {
    public:
        virtual ~Driven() = default;
        /// The earliest pending item, or nothing.
        virtual std::optional<DueSlot> NextDue() = 0;
        /// Runs the item in `slot` (NowNs() already reads its due time) and returns when it has finished
        /// or been released (see the class comment).
        virtual void RunDue(DueSlot slot, int64_t stallLimitMs) = 0;
        /// Returns when no started item is still running, other than blocked or released ones.
        virtual void Settle(int64_t stallLimitMs) = 0;
    };
    void Attach(Driven& driven);
    void Detach(Driven& driven);

protected:
    int32_t LocalOffsetAt(int64_t unixNs) const override;

private:
    VirtualClockSettings settings_;
    std::atomic<int64_t> nowNs_{0};
    std::mutex advanceMutex_;  // serialises Advance; also guards drivers_
    std::vector<Driven*> drivers_;
};

}  // namespace platform
