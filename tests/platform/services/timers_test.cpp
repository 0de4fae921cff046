/*
 * Runs the timer service mostly against a clock that moves only when told to, so tick times can be
 * compared exactly, and then against the real clock for what needs real threads. In the fixture
 * tests a callback stores the clock's current time in a shared, locked log, Advance runs the ticks
 * that fall due, and the test then compares the log with a list of milliseconds. Ticks run on
 * threads other than the test's own, so the later tests also cover ticks that block, ticks left
 * over at shutdown and the signals used to wait for them.
 */
#include "platform/timers.h"

#include <gtest/gtest.h>

#include <atomic>
#include <future>
#include <memory>
#include <mutex>
#include <thread>
#include <vector>

#include "platform/clock.h"
#include "platform/invoke_pump.h"
#include "platform/log.h"
#include "platform/sync.h"

namespace platform {
namespace {

// Nanoseconds in a millisecond. The clock counts nanoseconds while timers take milliseconds, so
// the two meet only through this factor.
constexpr int64_t kMs = 1000000;

/// The virtual times (ms) at which ticks ran, in the order they ran.
class TickTimes {
public:
    // Called from ticks, hence the lock. The division drops any part of a millisecond: 16666666 ns
    // is stored as 16.
    void Record(const Clock& clock) {
        std::lock_guard lock(mutex_);
        times_.push_back(clock.NowNs() / kMs);
    }
    // Hands out a copy made under the lock, so a comparison cannot race with a tick that is still
    // recording.
    std::vector<int64_t> Get() const {
        std::lock_guard lock(mutex_);
        return times_;
    }

private:
    mutable std::mutex mutex_;
    std::vector<int64_t> times_;
};

class VirtualTimers : public ::testing::Test {
protected:
    // The service is built on the clock, so the clock has to be declared before it.
    VirtualClock clock;
    TimerService timers{clock};
    TickTimes ticks;

    // The handle may be dropped without stopping the timer: several tests ignore it and still
    // expect ticks.
    Timer Start(int64_t dueMs, int64_t periodMs) {
        return timers.Create([this] { ticks.Record(clock); }, dueMs, periodMs);
    }
};

// One row of the schedule table, all in milliseconds. A period of 0 means a single tick.
struct ScheduleCase {
    const char* name;
    int64_t dueMs, periodMs, advanceMs;
    std::vector<int64_t> expected;
};

class VirtualTimerSchedule : public VirtualTimers, public ::testing::WithParamInterface<ScheduleCase> {};

TEST_P(VirtualTimerSchedule, TicksExactlyAtTheirDueTimes) {
    const ScheduleCase& c = GetParam();
    Start(c.dueMs, c.periodMs);
    // One advance has to stop at each due time on its way. With due 30, period 10 and advance 55
    // the log reads 30, 40, 50; reading the clock only at the end would give 55 each time.
    clock.Advance(c.advanceMs * kMs);
    EXPECT_EQ(ticks.Get(), c.expected);
}

// Both sides of the limit are covered: an advance to 99 leaves a timer due at 100 alone, while one
// that ends on 300 includes the tick at 300. The row names become test names, so they must be
// unique and alphanumeric.
INSTANTIATE_TEST_SUITE_P(Cases, VirtualTimerSchedule,
                         ::testing::Values(ScheduleCase{"OneShot", 100, 0, 1000, {100}},
                                           ScheduleCase{"OneShotNotYetDue", 100, 0, 99, {}},
                                           ScheduleCase{"DueAtOnce", 0, 0, 0, {0}},
                                           ScheduleCase{"Periodic", 100, 50, 300, {100, 150, 200, 250, 300}},
                                           ScheduleCase{"PeriodShorterThanDue", 30, 10, 55, {30, 40, 50}}),
                         [](const auto& info) { return std::string(info.param.name); });

TEST_F(VirtualTimers, OneShotIsDoneAfterItsTick) {
    Timer t = Start(100, 0);
    EXPECT_TRUE(t.IsActive());
    EXPECT_EQ(timers.ActiveCount(), 1u);
    clock.Advance(100 * kMs);
    EXPECT_FALSE(t.IsActive());
    EXPECT_EQ(timers.ActiveCount(), 0u);
    clock.Advance(10000 * kMs);
    EXPECT_EQ(ticks.Get().size(), 1u);
}

TEST_F(VirtualTimers, AdvancingInFrameSizedStepsGivesTheSameTicksAsOneStep) {
    Start(100, 100);
    // The division truncates to 16666666 ns, so 60 frames add up to 999999960 ns. That is 40 ns
    // short of a second, which is why the expected list ends at 900.
    for (int frame = 0; frame < 60; ++frame) clock.Advance(1000 * kMs / 60);
    EXPECT_EQ(ticks.Get(), (std::vector<int64_t>{100, 200, 300, 400, 500, 600, 700, 800, 900}));
}

TEST_F(VirtualTimers, DisposeStopsFurtherTicksAndReleasesTheCallback) {
    auto owned = std::make_shared<int>(0);
    // The capture is a second owner, so the count falls back to 1 only if Dispose has destroyed
    // the callback by the time it returns.
    Timer t = timers.Create([this, owned] { ticks.Record(clock); }, 10, 10);
    clock.Advance(25 * kMs);
    t.Dispose();
    EXPECT_FALSE(t.IsActive());
    EXPECT_EQ(owned.use_count(), 1);  // the callback and its captures are gone
    clock.Advance(100 * kMs);
    EXPECT_EQ(ticks.Get(), (std::vector<int64_t>{10, 20}));
    t.Dispose();  // again: harmless
    Timer().Dispose();
}

TEST_F(VirtualTimers, ATickMayDisposeItsOwnTimer) {
    // The handle exists only once Create has returned, so the callback reaches it through shared
    // storage that is filled before the clock moves.
    auto self = std::make_shared<Timer>();
    *self = timers.Create(
        [this, self] {
            ticks.Record(clock);
            self->Dispose();
        },
        5, 5);
    clock.Advance(100 * kMs);
    EXPECT_EQ(ticks.Get(), (std::vector<int64_t>{5}));
    EXPECT_FALSE(self->IsActive());
}

TEST_F(VirtualTimers, ATimerCreatedByATickRunsInTheSameAdvance) {
    timers.Create(
        [this] {
            ticks.Record(clock);
            timers.Create([this] { ticks.Record(clock); }, 0, 0);
            timers.Create([this] { ticks.Record(clock); }, 30, 0);
        },
        10, 0);
    // Due times inside a tick count from that tick's own time: 0 and 30 after 10 give 10 and 40,
    // both within the 50 ms.
    clock.Advance(50 * kMs);
    EXPECT_EQ(ticks.Get(), (std::vector<int64_t>{10, 10, 40}));
}

TEST_F(VirtualTimers, CopiesReferToTheSameTimer) {
    Timer a = Start(10, 10);
    Timer b = a;
    EXPECT_EQ(a, b);
    // Equality is about identity: a second timer with the same settings still differs.
    EXPECT_NE(a, Start(10, 10));
    b.Dispose();
    EXPECT_FALSE(a.IsActive());
    EXPECT_FALSE(Timer());
}

TEST_F(VirtualTimers, BadArgumentsAreLoggedAndMadeSafe) {
    log::Capture capture;
    EXPECT_FALSE(timers.Create({}, 10, 0));
    Timer negative = Start(-50, -1);  // taken as due at once, one shot
    clock.Advance(0);
    EXPECT_EQ(ticks.Get(), (std::vector<int64_t>{0}));
    EXPECT_FALSE(negative.IsActive());
    // One warning for each of the two calls, although the second has two bad arguments.
    EXPECT_EQ(capture.Texts(LogLevel::Warning).size(), 2u);
}

TEST_F(VirtualTimers, AThrowingCallbackIsLoggedAndKeepsTicking) {
    log::Capture capture;
    timers.Create(
        [this] {
            ticks.Record(clock);
            throw std::runtime_error("tick broke");
        },
        10, 10);
    clock.Advance(30 * kMs);
    EXPECT_EQ(ticks.Get().size(), 3u);
    EXPECT_EQ(capture.Count("[TimerService] timer callback failed: tick broke"), 3);
}

TEST_F(VirtualTimers, AdvanceFromInsideATickIsRefused) {
    log::Capture capture;
    timers.Create([this] { clock.Advance(1000 * kMs); }, 10, 0);
    clock.Advance(20 * kMs);
    // The outer advance still ends where it was asked to; the 1000 ms of the nested call are not
    // added.
    EXPECT_EQ(clock.NowNs(), 20 * kMs);
    EXPECT_EQ(capture.CountContaining("called from a timer tick"), 1);
}

// The pattern of a worker handing work to the main thread and blocking until it has run.
TEST_F(VirtualTimers, ATickWaitingForTheMainThreadReleasesTheBarrier) {
    InvokePump mainThread;
    AutoResetEvent ran;
    std::atomic<int> finished{0};
    timers.Create(
        [&] {
            ticks.Record(clock);
            // Queued before the wait, and run only when the test calls Run below. If Advance
            // waited for this tick to end, neither thread could go on.
            mainThread.Enqueue([&] { ran.Set(); });
            ran.Wait();
            finished.fetch_add(1);
        },
        10, 10);

    clock.Advance(35 * kMs);  // returns although the tick at 10 waits for the main thread
    EXPECT_EQ(ticks.Get(), (std::vector<int64_t>{10}));  // 20 and 30 skipped: ticks never overlap
    EXPECT_EQ(finished.load(), 0);

    EXPECT_EQ(mainThread.Run(), 1u);  // the main thread's frame releases the waiter
    clock.Advance(0);                 // and the next advance lets it finish first
    EXPECT_EQ(finished.load(), 1);

    // Time is now 40, the next due time on the timer's original 10 ms grid.
    clock.Advance(5 * kMs);
    EXPECT_EQ(ticks.Get(), (std::vector<int64_t>{10, 40}));
    // Frees the tick at 40 too, so that none still uses these locals when the test ends.
    mainThread.Run();
    clock.Advance(0);
    EXPECT_EQ(finished.load(), 2);
}

TEST(VirtualTimerStall, ATickBlockingWithoutSayingSoIsReleasedAfterTheStallLimit) {
    VirtualClockSettings settings;
    settings.stallLimitMs = 50;
    VirtualClock clock(settings);
    TimerService timers(clock);
    std::promise<void> gate;
    std::shared_future<void> opened = gate.get_future().share();
    timers.Create([opened] { opened.wait(); }, 10, 0);

    log::Capture capture;
    // A wait on a plain future is not announced to the clock, so this call returns only once the
    // 50 ms limit has run out.
    clock.Advance(20 * kMs);
    EXPECT_EQ(clock.NowNs(), 20 * kMs);
    EXPECT_EQ(capture.CountContaining("still runs after 50 ms"), 1);
    gate.set_value();
    // Released ticks are not waited for again; the service's shutdown waits for it.
}

TEST(TimerServiceShutdown, ATickStuckOnAStoppedMainThreadDoesNotHangTheShutdown) {
    VirtualClock clock;
    // Shared because the blocked thread outlives the service: the callback's own copy keeps the
    // event alive for it.
    auto neverSet = std::make_shared<AutoResetEvent>();
    log::Capture capture;
    {
        TimerServiceSettings settings;
        settings.shutdownWaitMs = 20;
        TimerService timers(clock, settings);
        timers.Create([neverSet] { neverSet->Wait(); }, 0, 0);
        // Starts the tick, which then blocks; the end of this scope destroys the service while it
        // is still waiting.
        clock.Advance(0);
    }
    EXPECT_EQ(capture.CountContaining("still running at shutdown"), 1);
    neverSet->Set();  // lets the thread left behind end
}

TEST(RealTimers, TicksRunOnAWorkerThreadUntilDisposed) {
    // Declared before the service: a tick still running at Dispose may touch them until it ends.
    AutoResetEvent ticked;
    std::atomic<int> count{0};
    std::atomic<bool> onCaller{false};
    const auto caller = std::this_thread::get_id();
    RealClock clock;
    TimerService timers(clock);
    EXPECT_FALSE(timers.IsVirtual());
    Timer t = timers.Create(
        [&] {
            if (std::this_thread::get_id() == caller)
                onCaller = true;
            // fetch_add returns the old value, so adding 1 gives this tick's number, and exactly
            // one tick sets the event.
            if (count.fetch_add(1) + 1 == 3)
                ticked.Set();
        },
        0, 1);
    ASSERT_TRUE(ticked.WaitFor(10000));
    t.Dispose();
    EXPECT_FALSE(onCaller.load());
    // More ticks may run between the signal and Dispose, so only a lower bound holds.
    EXPECT_GE(count.load(), 3);
}

TEST(RealTimers, OneShotTicksOnce) {
    AutoResetEvent ticked, later;
    std::atomic<int> count{0};
    RealClock clock;
    TimerService timers(clock);
    Timer t = timers.Create(
        [&] {
            count.fetch_add(1);
            ticked.Set();
        },
        1, 0);
    ASSERT_TRUE(ticked.WaitFor(10000));
    // A second tick would have to come from the same timer; a later one-shot bounds the wait.
    timers.Create([&] { later.Set(); }, 20, 0);
    ASSERT_TRUE(later.WaitFor(10000));
    EXPECT_EQ(count.load(), 1);
    // Checked only now because the tick may still be returning just after it sets its event.
    EXPECT_FALSE(t.IsActive());
}

}  // namespace
}  // namespace platform
