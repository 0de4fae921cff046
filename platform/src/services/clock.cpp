/*
 * Converts nanosecond counts to calendar dates and provides two clocks, one following the
 * machine's steady clock and one whose elapsed time is moved by Advance. Both add elapsed
 * nanoseconds to a start time with saturation, so UtcNow and LocalNow work the same way for
 * either. Advance steps through the due slots of the attached drivers in order, setting the time
 * before it runs each one. Drivers are kept as raw pointers, so each must be detached before it is
 * destroyed.
 */
#include "platform/clock.h"

#include <fmt/format.h>

#include <algorithm>
#include <cmath>
#include <ctime>

#include "platform/log.h"
#include "services/tick_context.h"

namespace platform {
namespace {

constexpr int64_t kNsPerSecond = 1000000000;

/// Floor division and the matching non-negative remainder, without overflow at the int64 limits.
void SplitFloor(int64_t value, int64_t divisor, int64_t& quotient, int64_t& remainder) {
    // Integer division truncates toward zero, so a negative value with a remainder is moved down
    // one step: -1 ns split by seconds gives 0 and -1, corrected to -1 and 999999999. The divisor
    // must be positive.
    quotient = value / divisor;
    remainder = value % divisor;
    if (remainder < 0) {
        remainder += divisor;
        --quotient;
    }
}

int64_t SecondsToNs(double seconds) {
    const double ns = std::round(seconds * 1e9);
    // Casting a double outside the int64 range is undefined, so both ends are clamped first. NaN
    // passes both comparisons, so callers must filter it out, as AddSeconds does.
    if (ns >= 9.2233720368547748e18)
        return INT64_MAX;
    if (ns <= -9.2233720368547748e18)
        return INT64_MIN;
    return static_cast<int64_t>(ns);
}

}  // namespace

// --- DateTime ------------------------------------------------------------------------------------------

std::chrono::system_clock::time_point DateTime::TimePoint() const {
    return std::chrono::system_clock::time_point(
        std::chrono::duration_cast<std::chrono::system_clock::duration>(std::chrono::nanoseconds(unixNs_)));
}

CalendarTime DateTime::Calendar() const {
    using namespace std::chrono;
    int64_t seconds, subNs;
    SplitFloor(unixNs_, kNsPerSecond, seconds, subNs);
    // The offset is added to whole seconds after the split, because adding it in nanoseconds could
    // overflow near the int64 limits.
    seconds += offsetSeconds_;  // |seconds| < 9.3e9, far from overflow
    int64_t dayNumber, secondOfDay;
    // Flooring again keeps the time of day within 0 to 86399 before 1970 too: second -1 becomes
    // day -1 at 23:59:59.
    SplitFloor(seconds, 86400, dayNumber, secondOfDay);

    const sys_days day{days{dayNumber}};
    const year_month_day ymd{day};
    CalendarTime c;
    c.year = static_cast<int>(ymd.year());
    c.month = static_cast<int>(static_cast<unsigned>(ymd.month()));
    c.day = static_cast<int>(static_cast<unsigned>(ymd.day()));
    c.hour = static_cast<int>(secondOfDay / 3600);
    c.minute = static_cast<int>(secondOfDay / 60 % 60);
    c.second = static_cast<int>(secondOfDay % 60);
    c.millisecond = static_cast<int>(subNs / 1000000);
    // 0 is Sunday, 6 is Saturday.
    c.dayOfWeek = static_cast<int>(weekday{day}.c_encoding());
    return c;
}

std::string DateTime::ToString() const {
    const CalendarTime c = Calendar();
    return fmt::format("{:04}-{:02}-{:02} {:02}:{:02}:{:02}.{:03}", c.year, c.month, c.day, c.hour, c.minute,
                       c.second, c.millisecond);
}

DateTime DateTime::AddNs(int64_t ns) const {
    return FromUnixNs(services::SaturatingAdd(unixNs_, ns), offsetSeconds_);
}

DateTime DateTime::AddSeconds(double seconds) const {
    if (std::isnan(seconds))
        return *this;
    return AddNs(SecondsToNs(seconds));
}

double DateTime::SecondsSince(DateTime earlier) const {
    // Two int64 values can differ by almost 2^64, hence 128 bits. Subtracting before converting to
    // double also keeps small differences between large timestamps exact.
    const __int128 diff = static_cast<__int128>(unixNs_) - earlier.unixNs_;
    return static_cast<double>(diff) / 1e9;
}

// --- Clock ---------------------------------------------------------------------------------------------

DateTime Clock::UtcNow() const {
    return DateTime::FromUnixNs(services::SaturatingAdd(StartUnixNs(), NowNs()));
}

DateTime Clock::LocalNow() const {
    // One reading serves both the time and its offset, so the two agree even around a daylight
    // saving change.
    const int64_t unixNs = services::SaturatingAdd(StartUnixNs(), NowNs());
    return DateTime::FromUnixNs(unixNs, LocalOffsetAt(unixNs));
}

// The system clock is read once, here; later time comes from the steady clock, so adjusting the
// system time does not make this clock jump.
RealClock::RealClock()
    : Clock(std::chrono::duration_cast<std::chrono::nanoseconds>(
                std::chrono::system_clock::now().time_since_epoch())
                .count()),
      start_(std::chrono::steady_clock::now()) {}

int64_t RealClock::NowNs() const {
    return std::chrono::duration_cast<std::chrono::nanoseconds>(std::chrono::steady_clock::now() - start_)
        .count();
}

int32_t RealClock::LocalOffsetAt(int64_t unixNs) const {
    int64_t seconds, subNs;
    SplitFloor(unixNs, kNsPerSecond, seconds, subNs);
    const std::time_t t = static_cast<std::time_t>(seconds);
    std::tm local{};
    if (localtime_r(&t, &local) == nullptr)
        return 0;
    return static_cast<int32_t>(local.tm_gmtoff);
}

// --- VirtualClock --------------------------------------------------------------------------------------

VirtualClock::VirtualClock(VirtualClockSettings settings)
    : Clock(settings.startUnixNs), settings_(settings) {}

VirtualClock::~VirtualClock() {
    std::lock_guard lock(advanceMutex_);
    if (!drivers_.empty())
        log::Error("[VirtualClock] destroyed while {0} timer service(s) still use it", drivers_.size());
}

int32_t VirtualClock::LocalOffsetAt(int64_t) const {
    return settings_.utcOffsetSeconds;
}

void VirtualClock::ShiftWallClock(int64_t ns) {
    int64_t current = startUnixNs_.load(std::memory_order_acquire);
    // A failed exchange reloads current, so the sum is recomputed from the latest value. A plain
    // fetch_add would wrap instead of saturating.
    while (!startUnixNs_.compare_exchange_weak(current, services::SaturatingAdd(current, ns),
                                               std::memory_order_acq_rel)) {
    }
}

void VirtualClock::Attach(Driven& driven) {
    std::lock_guard lock(advanceMutex_);
    if (std::find(drivers_.begin(), drivers_.end(), &driven) == drivers_.end())
        drivers_.push_back(&driven);
}

void VirtualClock::Detach(Driven& driven) {
    std::lock_guard lock(advanceMutex_);
    drivers_.erase(std::remove(drivers_.begin(), drivers_.end(), &driven), drivers_.end());
}

void VirtualClock::Advance(int64_t ns) {
    if (ns < 0) {
        log::Warning("[VirtualClock::Advance] refused to move time back by {0} ns", -ns);
        return;
    }
    if (services::InTimerTick()) {
        log::Error("[VirtualClock::Advance] called from a timer tick; the barrier would wait for itself");
        return;
    }
    // Held for the whole advance, so drivers_ cannot change during the loops; Attach and Detach on
    // other threads wait until it ends.
    std::lock_guard lock(advanceMutex_);
    const int64_t target = services::SaturatingAdd(NowNs(), ns);

    // Ticks released by an earlier Advance that have since woken up finish before time moves on.
    for (Driven* d : drivers_) d->Settle(settings_.stallLimitMs);

    for (int64_t ran = 0;; ++ran) {
        Driven* next = nullptr;
        DueSlot slot;
        for (Driven* d : drivers_) {
            std::optional<DueSlot> due = d->NextDue();
            // Drivers are asked again each round, so a tick created by an earlier one takes its
            // place in order. On equal slots the driver attached first wins.
            if (due && due->dueNs <= target && (next == nullptr || *due < slot)) {
                next = d;
                slot = *due;
            }
        }
        if (next == nullptr)
            break;
        if (ran >= settings_.maxTicksPerAdvance) {
            log::Error(
                "[VirtualClock::Advance] stopped after {0} ticks in one advance; timers keep creating "
                "ticks due at once",
                ran);
            break;
        }
        // An overdue slot runs at the current time, never moving it back. Advancing from 0 by 100
        // with slots at 30 and 70 sets the time to 30, 70 and finally 100.
        if (slot.dueNs > NowNs())
            nowNs_.store(slot.dueNs, std::memory_order_release);
        next->RunDue(slot, settings_.stallLimitMs);
    }
    // Reached after the tick limit as well, so time arrives at the target even with slots still
    // due.
    nowNs_.store(target, std::memory_order_release);
    for (Driven* d : drivers_) d->Settle(settings_.stallLimitMs);
}

}  // namespace platform
