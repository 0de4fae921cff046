/*
 * Checks timers in two ways. With a virtual clock, the test advances time a frame at a time and
 * compares the ticks recorded on worker threads with a schedule worked out from the same plan, or
 * passes them through a pump that the main thread runs after the advance. With a real clock, exact
 * times can't be predicted, so those tests check what must hold whatever the timing: disposal
 * stops new ticks, one timer never overlaps itself, and the active count matches the undisposed
 * timers.
 */
#include <gtest/gtest.h>

#include <algorithm>
#include <atomic>
#include <chrono>
#include <memory>
#include <mutex>
#include <thread>
#include <tuple>
#include <vector>

#include "platform/clock.h"
#include "platform/invoke_pump.h"
#include "platform/sync.h"
#include "platform/timers.h"

namespace platform {
namespace {

constexpr int64_t kMs = 1000000;
// Rounding up matters: 12 frames give 200000004 ns, which truncates to 200 ms, while 16666666
// would give 199.
constexpr int64_t kFrameNs = 16666667;  // one 60 Hz frame, rounded up

struct Tick {
    int timer;
    int64_t atMs;
    friend bool operator==(const Tick&, const Tick&) = default;
};

// Times count from the clock's start; a period of 0 means a single tick.
struct TimerPlan {
    int64_t dueMs, periodMs;
};

/// Every tick the plan should give up to `untilMs`: due-time order, ties by creation (plan) order.
std::vector<Tick> ExpectedTicks(const std::vector<TimerPlan>& plan, int64_t untilMs) {
    std::vector<std::tuple<int64_t, int>> all;
    for (int i = 0; i < static_cast<int>(plan.size()); ++i) {
        for (int64_t t = plan[i].dueMs; t <= untilMs; t += plan[i].periodMs) {
            all.emplace_back(t, i);
            // With a period of 0, t would never grow and the loop would not end.
            if (plan[i].periodMs == 0)
                break;
        }
    }
    // Tuples compare by time, then by plan index, so {10, 30} at index 0 precedes {10, 20} at
    // index 1 when both fall due at 10 ms.
    std::sort(all.begin(), all.end());
    std::vector<Tick> out;
    for (auto [t, i] : all) out.push_back({i, t});
    return out;
}

class ThreadingVirtualBarrier : public ::testing::Test {
protected:
    const std::thread::id mainThread = std::this_thread::get_id();
    std::mutex mutex;
    std::vector<Tick> ticks;
    std::atomic<int> onMainThread{0};
    VirtualClock clock;
    // Declared last so that it is destroyed first, while the clock, mutex and list used by the
    // ticks still exist.
    TimerService timers{clock, TimerServiceSettings{.workerThreads = 3}};

    std::vector<Tick> Ticks() {
        std::lock_guard lock(mutex);
        return ticks;
    }
    void Start(const std::vector<TimerPlan>& plan) {
        for (int i = 0; i < static_cast<int>(plan.size()); ++i) {
            timers.Create(
                [this, i] {
                    if (std::this_thread::get_id() == mainThread)
                        onMainThread.fetch_add(1);
                    std::lock_guard lock(mutex);
                    // The time is read inside the tick, so a match with the plan also shows that
                    // the clock stands at the due time, not at the frame's end.
                    ticks.push_back({i, clock.NowNs() / kMs});
                },
                plan[i].dueMs, plan[i].periodMs);
        }
    }
};

TEST_F(ThreadingVirtualBarrier, SeveralTimersTickOnWorkersInDueOrderAndAllDueTicksRunBeforeAdvanceReturns) {
    const std::vector<TimerPlan> plan = {{10, 30}, {10, 20}, {5, 0}, {0, 7}, {40, 40}, {50, 0}};
    Start(plan);
    int64_t nowMs = 0;
    for (int frame = 1; frame <= 12; ++frame) {
        clock.Advance(kFrameNs);  // due times fall inside frames
        nowMs = clock.NowNs() / kMs;
        // Nothing waits between Advance and this check, so a tick still pending would be missing
        // from the list. After frame 1 (16 ms) the expected (timer, ms) pairs are (3,0), (2,5),
        // (3,7), (0,10), (1,10), (3,14).
        ASSERT_EQ(Ticks(), ExpectedTicks(plan, nowMs)) << "after frame " << frame;
    }
    EXPECT_EQ(nowMs, 200);
    EXPECT_EQ(onMainThread.load(), 0);
}

TEST_F(ThreadingVirtualBarrier, TicksDeliveredThroughThePumpRunInTheFrameTheyBecameDue) {
    InvokePump mainPump;
    std::vector<std::pair<int, int>> delivered;  // (timer, frame); main thread only
    int frame = 0;
    const std::vector<int64_t> dues = {5, 16, 17, 100, 101};
    for (int i = 0; i < static_cast<int>(dues.size()); ++i) {
        timers.Create(
            [&mainPump, &delivered, &frame, i] {
                // The action runs after the tick has returned, so i is copied; frame is a
                // reference and is read when the main thread runs the action.
                mainPump.Enqueue([&, i] { delivered.push_back({i, frame}); });
            },
            dues[i], 0);
    }
    for (frame = 1; frame <= 10; ++frame) {
        clock.Advance(kFrameNs);
        mainPump.Run();
    }
    std::vector<std::pair<int, int>> expected;  // frame f covers (kFrameNs (f-1), kFrameNs f]
    // Division rounding up: 16 ms gives frame 1 and 17 ms gives 2; 100 ms gives 6, because six
    // frames end at 100000002 ns, and 101 ms gives 7.
    for (int i = 0; i < static_cast<int>(dues.size()); ++i)
        expected.push_back({i, static_cast<int>((dues[i] * kMs + kFrameNs - 1) / kFrameNs)});
    EXPECT_EQ(delivered, expected);
}

// The three timers can occupy all three workers, each blocked until the main thread runs its
// action. The main thread gets to Run only if Advance returns while those ticks are still waiting.
TEST_F(ThreadingVirtualBarrier, TicksThatBlockOnTheMainThreadEveryFrameNeverDeadlock) {
    InvokePump mainPump;
    std::atomic<int> finishedTicks{0};
    int ranOnMain = 0;
    for (int i = 0; i < 3; ++i) {
        timers.Create(
            [&] {
                AutoResetEvent ran;
                mainPump.Enqueue([&] {
                    ++ranOnMain;
                    ran.Set();
                });
                ran.Wait();
                finishedTicks.fetch_add(1);
            },
            i * 3, 10);
    }
    for (int frame = 1; frame <= 60; ++frame) {
        clock.Advance(kFrameNs);
        mainPump.Run();
    }
    clock.Advance(0);  // the ticks released by the last Run finish before this returns
    // Sixty frames span 1000 ms, in which the plan has 301 due times; the bound asks just for more
    // than one tick a frame on average.
    EXPECT_GT(ranOnMain, 60);
    EXPECT_EQ(finishedTicks.load(), ranOnMain);
}

TEST(ThreadingRealTimers, NoTickStartsAfterDisposeReturns) {
    constexpr int kTimers = 8;
    std::vector<std::atomic<int>> started(kTimers);
    std::vector<int> atDispose(kTimers);
    AutoResetEvent allTicked;
    std::atomic<int> firstTicks{0};
    {
        RealClock clock;
        TimerService timers(clock, TimerServiceSettings{.workerThreads = 4});
        std::vector<Timer> handles;
        for (int i = 0; i < kTimers; ++i) {
            handles.push_back(timers.Create(
                [&, i] {
                    // The second counter moves only on a timer's first tick, so the event is set
                    // once, when the last of the eight has ticked.
                    if (started[i].fetch_add(1) == 0 && firstTicks.fetch_add(1) + 1 == kTimers)
                        allTicked.Set();
                },
                0, 1));
        }
        ASSERT_TRUE(allTicked.WaitFor(10000));
        std::thread disposer([&] {
            // The two threads take even and odd indices, so they dispose concurrently without
            // sharing a handle or an atDispose slot.
            for (int i = 0; i < kTimers; i += 2) {
                handles[i].Dispose();
                atDispose[i] = started[i].load();
            }
        });
        for (int i = 1; i < kTimers; i += 2) {
            handles[i].Dispose();
            atDispose[i] = started[i].load();
        }
        disposer.join();
        EXPECT_EQ(timers.ActiveCount(), 0u);
    }  // the service's end waits for running ticks
    for (int i = 0; i < kTimers; ++i) {
        // At most the one tick that had begun before Dispose returned may count itself afterwards.
        EXPECT_LE(started[i].load() - atDispose[i], 1) << "timer " << i;
    }
}

TEST(ThreadingRealTimers, TicksOfOneTimerNeverOverlapEvenWhenLongerThanThePeriod) {
    std::atomic<int> inside{0}, most{0}, count{0};
    AutoResetEvent enough;
    RealClock clock;
    TimerService timers(clock, TimerServiceSettings{.workerThreads = 4});
    Timer t = timers.Create(
        [&] {
            const int now = inside.fetch_add(1) + 1;
            int seen = most.load();
            // Raises the maximum without a lock: a failed exchange reloads seen, and the loop ends
            // once the stored value is at least now.
            while (now > seen && !most.compare_exchange_weak(seen, now)) {
            }
            // Busy for about three periods, so later ticks come due while this one runs.
            const auto until = std::chrono::steady_clock::now() + std::chrono::milliseconds(3);
            while (std::chrono::steady_clock::now() < until) std::this_thread::yield();
            inside.fetch_sub(1);
            if (count.fetch_add(1) + 1 == 20)
                enough.Set();
        },
        0, 1);
    ASSERT_TRUE(enough.WaitFor(20000));
    t.Dispose();
    EXPECT_EQ(most.load(), 1);
}

TEST(ThreadingRealTimers, CreateAndDisposeFromManyThreadsWhileTicking) {
    RealClock clock;
    TimerService timers(clock);
    std::atomic<int> ticks{0};
    std::vector<std::thread> threads;
    for (int t = 0; t < 4; ++t) {
        threads.emplace_back([&] {
            for (int i = 0; i < 200; ++i) {
                Timer timer = timers.Create([&] { ticks.fetch_add(1); }, i % 3, i % 2);
                // Skips i = 1, 5, 9 and so on, all odd and therefore periodic: 50 of 200 in each
                // of four threads, hence the 200 below. Letting the handle go does not stop the
                // timer.
                if (i % 4 != 1)
                    timer.Dispose();  // keeps 50 periodic timers per thread
            }
        });
    }
    for (std::thread& t : threads) t.join();
    EXPECT_EQ(timers.ActiveCount(), 200u);  // they end with the service
}

}  // namespace
}  // namespace platform
