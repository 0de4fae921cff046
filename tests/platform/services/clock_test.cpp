/*
 * Checks time from the single reading up to the clocks: how an instant in nanoseconds plus a zone
 * offset becomes calendar fields, how arithmetic behaves at the ends of the range, and how the
 * virtual and the real clock produce such readings. Each clock offers NowNs(), which does not go
 * back, and a wall clock that is read as UTC or local time. The virtual clock stands still until a
 * test advances it, so its results are exact; the real one is held to bounds and order.
 */
#include "platform/clock.h"

#include <gtest/gtest.h>

#include <chrono>
#include <cstdlib>
#include <ctime>
#include <string>

#include "platform/log.h"

namespace platform {
namespace {

// Nanoseconds in a second, as a 64-bit value so that products with Unix seconds do not overflow an
// int.
constexpr int64_t kSecond = 1000000000;

// One instant and how it must read. The offset shifts the reading, not the instant, and the name
// becomes part of the test's name, so it must be unique and made of letters and digits.
struct CalendarCase {
    const char* name;
    int64_t unixNs;
    int32_t offsetSeconds;
    const char* text;
    // Counted from Sunday as 0: 1970-01-01 was a Thursday, hence 4.
    int dayOfWeek;
};

class DateTimeCalendar : public ::testing::TestWithParam<CalendarCase> {};

TEST_P(DateTimeCalendar, ReadsFieldsInItsOwnZone) {
    const CalendarCase& c = GetParam();
    const DateTime d = DateTime::FromUnixNs(c.unixNs, c.offsetSeconds);
    EXPECT_EQ(d.ToString(), c.text);
    EXPECT_EQ(d.Calendar().dayOfWeek, c.dayOfWeek);
}

// Instants before 1970 must round down, not toward zero: -1000000 ns is 23:59:59.999 of the day
// before, and INT64_MIN ends in .145 rather than .854. The western case is 00:30 UTC on the 23rd,
// which an offset of -3600 turns into 23:30 on the 22nd, with the weekday following.
INSTANTIATE_TEST_SUITE_P(
    Instants, DateTimeCalendar,
    ::testing::Values(
        CalendarCase{"Epoch", 0, 0, "1970-01-01 00:00:00.000", 4},
        CalendarCase{"MillisecondBeforeEpoch", -1000000, 0, "1969-12-31 23:59:59.999", 3},
        CalendarCase{"WinterMorning", 1798006500LL * kSecond + 250000000, 0, "2026-12-23 06:15:00.250", 3},
        CalendarCase{"EastOfUtc", 1798006500LL * kSecond, 3600, "2026-12-23 07:15:00.000", 3},
        CalendarCase{"WestOfUtcIsTheDayBefore", 1797985800LL * kSecond, -3600, "2026-12-22 23:30:00.000", 2},
        CalendarCase{"LeapDay", 1709164800LL * kSecond, 0, "2024-02-29 00:00:00.000", 4},
        CalendarCase{"EarliestInstant", INT64_MIN, 0, "1677-09-21 00:12:43.145", 2},
        CalendarCase{"LatestInstant", INT64_MAX, 0, "2262-04-11 23:47:16.854", 5}),
    [](const auto& info) { return std::string(info.param.name); });

TEST(DateTimeArithmetic, SaturatesAtTheEndsOfTheRange) {
    EXPECT_EQ(DateTime::MaxValue().AddSeconds(1), DateTime::MaxValue());
    // 1e300 seconds fit no 64-bit count of nanoseconds, so the sum has to be clamped before it is
    // converted; such a conversion is undefined in C++.
    EXPECT_EQ(DateTime::MaxValue().AddSeconds(1e300), DateTime::MaxValue());
    EXPECT_EQ(DateTime::MinValue().AddNs(-1), DateTime::MinValue());
    EXPECT_EQ(DateTime::MinValue().AddMilliseconds(-1e300), DateTime::MinValue());
    // The whole range is 2^64 ns, about 18.4e9 s. That is twice what a signed 64-bit difference
    // can hold, so a plain subtraction would overflow.
    EXPECT_GT(DateTime::MaxValue().SecondsSince(DateTime::MinValue()), 18.0e9);
    EXPECT_LT(DateTime::MinValue().SecondsSince(DateTime::MaxValue()), -18.0e9);
}

TEST(DateTimeArithmetic, AddsAndMeasuresSecondsExactlyToTheNanosecond) {
    const DateTime start = DateTime::FromUnixNs(1798006500LL * kSecond, 3600);
    const DateTime later = start.AddSeconds(1.5);
    EXPECT_EQ(later.UnixNs() - start.UnixNs(), 1500000000);
    EXPECT_EQ(later.UtcOffsetSeconds(), 3600);  // the zone stays with the reading
    EXPECT_DOUBLE_EQ(later.SecondsSince(start), 1.5);
    // Not a number counts as no change, so a bad duration cannot turn into an arbitrary instant.
    EXPECT_EQ(start.AddSeconds(std::nan("")), start);
    EXPECT_EQ(start.AddMilliseconds(-250).UnixNs(), start.UnixNs() - 250000000);
}

TEST(DateTimeArithmetic, ComparesInstantsWhateverTheZone) {
    const DateTime utc = DateTime::FromUnixNs(1798006500LL * kSecond);
    const DateTime local = DateTime::FromUnixNs(1798006500LL * kSecond, -5 * 3600);
    // Equality and order look at the instant and ignore the offset, although the hours read 6 and
    // 1.
    EXPECT_EQ(utc, local);
    EXPECT_NE(utc.Calendar().hour, local.Calendar().hour);
    EXPECT_LT(local, utc.AddNs(1));
    EXPECT_EQ(local.ToUtc().UtcOffsetSeconds(), 0);
}

TEST(VirtualClockTime, MovesOnlyWhenAdvancedAndDerivesTheWallClockFromIt) {
    VirtualClockSettings settings;
    settings.startUnixNs = 1798006500LL * kSecond;
    settings.utcOffsetSeconds = 2 * 3600;
    VirtualClock clock(settings);
    EXPECT_EQ(clock.NowNs(), 0);
    EXPECT_EQ(clock.UtcNow().ToString(), "2026-12-23 06:15:00.000");
    EXPECT_EQ(clock.LocalNow().ToString(), "2026-12-23 08:15:00.000");

    // The wall clock is the start plus NowNs(), so 90 s take 06:15:00 to 06:16:30 in UTC, and the
    // local reading moves with it.
    clock.Advance(90 * kSecond);
    EXPECT_EQ(clock.NowNs(), 90 * kSecond);
    EXPECT_EQ(clock.UtcNow().ToString(), "2026-12-23 06:16:30.000");
    EXPECT_EQ(clock.LocalNow(), clock.UtcNow());
    EXPECT_EQ(clock.LocalNow().UtcOffsetSeconds(), 2 * 3600);
}

TEST(VirtualClockTime, RefusesToGoBack) {
    VirtualClock clock;
    clock.Advance(5 * kSecond);
    log::Capture capture;
    // A negative step is ignored with one warning, so code that measures with NowNs() cannot see
    // time run backwards.
    clock.Advance(-1);
    EXPECT_EQ(clock.NowNs(), 5 * kSecond);
    EXPECT_EQ(capture.Texts(LogLevel::Warning).size(), 1u);
}

TEST(VirtualClockTime, DeviceClockChangeMovesOnlyTheWallClock) {
    VirtualClock clock;
    const DateTime before = clock.LocalNow();
    // Acts like a user setting the device back an hour: both wall readings drop by 3600 s while
    // NowNs() stays at 0, so measured durations are not touched.
    clock.ShiftWallClock(-3600 * kSecond);
    EXPECT_EQ(clock.NowNs(), 0);
    EXPECT_DOUBLE_EQ(clock.LocalNow().SecondsSince(before), -3600.0);
    EXPECT_DOUBLE_EQ(clock.UtcNow().SecondsSince(before), -3600.0);
}

TEST(VirtualClockTime, DefaultStartIsTheSameOnEveryMachine) {
    VirtualClock a, b;
    EXPECT_EQ(a.UtcNow(), b.UtcNow());
    EXPECT_EQ(a.LocalNow().UtcOffsetSeconds(), 0);
}

/// Sets TZ for the test's duration (POSIX rule strings need no zone database).
class ScopedTimeZone {
public:
    explicit ScopedTimeZone(const char* tz) {
        // The old value is copied because the setenv() below may invalidate the pointer from
        // getenv(). The flag tells a variable that was unset from one that was empty.
        if (const char* old = std::getenv("TZ"))
            saved_ = old, hadOld_ = true;
        setenv("TZ", tz, 1);
        // Makes the C library read TZ again; the destructor does the same after restoring it.
        tzset();
    }
    ~ScopedTimeZone() {
        if (hadOld_)
            setenv("TZ", saved_.c_str(), 1);
        else
            unsetenv("TZ");
        tzset();
    }

private:
    std::string saved_;
    bool hadOld_ = false;
};

TEST(RealClockTime, LocalReadingUsesTheMachineZone) {
    // POSIX counts hours west of Greenwich as positive, so "-3" means an offset of +10800 s.
    ScopedTimeZone zone("XYZ-3");  // three hours east of UTC
    RealClock clock;
    const DateTime local = clock.LocalNow();
    EXPECT_EQ(local.UtcOffsetSeconds(), 3 * 3600);
    const DateTime utc = clock.UtcNow();
    EXPECT_EQ(utc.UtcOffsetSeconds(), 0);
    EXPECT_GE(utc, local);  // read later from the same monotonic clock
}

TEST(RealClockTime, WallClockStartsAtTheSystemTimeAndNeverRunsBackwards) {
    // Read before the clock is built, so the clock's first reading cannot be earlier. The limit of
    // 60 s leaves room for a slow machine and still catches a wrong epoch.
    const auto system = std::chrono::system_clock::now();
    RealClock clock;
    const double startOffset = clock.UtcNow().SecondsSince(DateTime::FromUnixNs(
        std::chrono::duration_cast<std::chrono::nanoseconds>(system.time_since_epoch()).count()));
    EXPECT_GE(startOffset, 0.0);
    EXPECT_LT(startOffset, 60.0);  // the same clock, not a different epoch
    int64_t previous = clock.NowNs();
    for (int i = 0; i < 1000; ++i) {
        const int64_t now = clock.NowNs();
        // Two quick reads may return the same value, so equal is allowed and smaller is not.
        ASSERT_GE(now, previous);
        previous = now;
    }
}

}  // namespace
}  // namespace platform
