/*
 * Tests timers that are ticked by physics steps and run out when the clock reaches their stored
 * end. A virtual clock replaces real waiting: Steps moves it and then ticks the manager, and
 * StepsUntil counts the steps up to a callback, which turns a delay into an exact number. Pauses
 * are played by moving the clock between two OnApplicationPause calls without any step.
 */
#include <gtest/gtest.h>

#include <cstdint>
#include <stdexcept>

#include "GameEngine/Gameplay/InGameTimersManager.h"
#include "platform/clock.h"

namespace {

using GameEngine::Gameplay::InGameTimer;
using GameEngine::Gameplay::InGameTimersManager;

// The manager on a virtual clock of its own, ticked the way the bootstrap ticks it: one physics step of
// 0.02 s at a time.
class InGameTimers : public ::testing::Test {
protected:
    static constexpr double Step = 0.02;

    void Steps(int count) {
        for (int i = 0; i < count; ++i) {
            // One step is 0.02 × 1e9 = 20,000,000 ns. The clock has to move before FixedUpdate,
            // which compares it with the timers' ends.
            clock.Advance(static_cast<int64_t>(Step * 1e9));
            ++stepsRun;
            manager.FixedUpdate();
        }
    }
    // Steps until `fired` is set; how many it took.
    int StepsUntil(const int& fired, int limit = 2000) {
        int n = 0;
        while (!fired && n < limit) {
            Steps(1);
            ++n;
        }
        return n;
    }

    platform::VirtualClock clock;
    // Holds a pointer to `clock`, so it must stay declared after it.
    InGameTimersManager manager{&clock};
    int stepsRun = 0;
};

TEST_F(InGameTimers, RunsTheCallbackOnceOnTheFirstStepAtOrAfterItsEndAndIsThenGone) {
    int fired = 0, ticks = 0;
    auto timer = manager.AddTimer(1.0f, [&] { ++fired; });
    timer->OnTick += [&] { ++ticks; };

    EXPECT_EQ(StepsUntil(fired), 50);  // 50 steps of 0.02 s reach 1 s exactly
    EXPECT_EQ(ticks, 50);              // OnTick ran on every step, the last one included
    EXPECT_EQ(manager.TimerCount(), 0u);
    Steps(10);
    EXPECT_EQ(fired, 1);
    EXPECT_EQ(ticks, 50);
}

TEST_F(InGameTimers, AZeroDelayRunsOutOnTheNextStep) {
    int fired = 0;
    manager.AddTimer(0.0f, [&] { ++fired; });
    EXPECT_EQ(StepsUntil(fired), 1);
}

TEST_F(InGameTimers, APauseMovesTheEndLaterByItsLength) {
    int fired = 0;
    manager.AddTimer(5.0f, [&] { ++fired; });
    Steps(100);  // 2 s in
    manager.OnApplicationPause(true);
    // Ten seconds pass without a step. The end moves from 5 s to 15 s while the clock stands at 12
    // s, which leaves 3 s, or 150 steps.
    clock.Advance(10'000'000'000);
    manager.OnApplicationPause(false);

    EXPECT_EQ(StepsUntil(fired), 150);  // the remaining 3 s
}

TEST_F(InGameTimers, AResumeWithoutARecordedPauseChangesNothingAndAPauseIsUsedOnce) {
    int fired = 0;
    auto timer = manager.AddTimer(1.0f, [&] { ++fired; });
    const platform::DateTime end = timer->EndTime();
    manager.OnApplicationPause(false);  // as at start-up
    EXPECT_EQ(timer->EndTime(), end);

    manager.OnApplicationPause(true);
    clock.Advance(2'000'000'000);
    manager.OnApplicationPause(false);
    const platform::DateTime afterPause = timer->EndTime();
    // The end moved by the 2 s between pause and resume. That resume must also use up the recorded
    // pause, or the next one would add to the end again.
    EXPECT_DOUBLE_EQ(afterPause.SecondsSince(end), 2.0);
    clock.Advance(1'000'000'000);
    manager.OnApplicationPause(false);  // a repeated resume does not count the pause again
    EXPECT_EQ(timer->EndTime(), afterPause);
}

TEST_F(InGameTimers, RemovingATimerEarlyStopsItsCallbackAndItsTicks) {
    int fired = 0, ticks = 0;
    auto timer = manager.AddTimer(1.0f, [&] { ++fired; });
    timer->OnTick += [&] { ++ticks; };
    Steps(10);
    manager.RemoveTimer(timer);
    // These 2 s run well past the original end at 1 s, so a timer that was still held would show
    // itself here.
    Steps(100);
    EXPECT_EQ(fired, 0);
    EXPECT_EQ(ticks, 10);
    EXPECT_EQ(manager.TimerCount(), 0u);
}

TEST_F(InGameTimers, ProgressIsTheShareOfTimeStillToRun) {
    auto timer = manager.AddTimer(4.0f, [] {});
    EXPECT_FLOAT_EQ(timer->Progress(), 1.0f);
    clock.Advance(1'000'000'000);
    EXPECT_FLOAT_EQ(timer->Progress(), 0.75f);
    // At 6 s of 4 the share is (4 - 6) / 4 = -0.5: the value is not held at zero, and without a
    // step nothing has ended the timer.
    clock.Advance(5'000'000'000);
    EXPECT_FLOAT_EQ(timer->Progress(), -0.5f);
}

TEST_F(InGameTimers, MovingTheDeviceClockMovesTheEnd) {
    int fired = 0;
    manager.AddTimer(30.0f, [&] { ++fired; });
    // The wall clock jumps past the 30 s end although hardly any time has been stepped, so the
    // next step already runs the callback.
    clock.ShiftWallClock(31'000'000'000);
    EXPECT_EQ(StepsUntil(fired), 1);
}

TEST_F(InGameTimers, ACallbackThatThrowsEndsItsTimerAllTheSame) {
    int fired = 0;
    manager.AddTimer(0.0f, [&] {
        ++fired;
        throw std::runtime_error("callback failed");
    });
    // The exception passes through FixedUpdate to its caller. The timer must be gone all the same,
    // or the five steps below would run the callback again.
    EXPECT_THROW(Steps(1), std::runtime_error);
    Steps(5);
    EXPECT_EQ(fired, 1);
    EXPECT_EQ(manager.TimerCount(), 0u);
}

TEST_F(InGameTimers, TimersAddedOrRemovedByACallbackTakeEffectSafely) {
    int laterFired = 0;
    std::shared_ptr<InGameTimer> victim = manager.AddTimer(0.5f, [] { FAIL() << "removed timer ran"; });
    manager.AddTimer(0.0f, [&] {
        // The victim was added first and is still waiting, so this removes another timer while the
        // manager is in the middle of its pass.
        manager.RemoveTimer(victim);
        manager.AddTimer(0.0f, [&] { ++laterFired; });
    });
    Steps(1);
    EXPECT_EQ(laterFired, 0);  // added during the pass: first ticked in the next one
    Steps(1);
    EXPECT_EQ(laterFired, 1);
    // Another 0.8 s takes the clock past the victim's end at 0.5 s, where its FAIL would be
    // reached if it were still held.
    Steps(40);
    EXPECT_EQ(manager.TimerCount(), 0u);
}

}  // namespace
