/*
 * Checks a looping task that is polled with MoveNext and calls its action once the interval has
 * passed. A virtual clock, advanced in nanoseconds while intervals are in milliseconds, makes each
 * due moment exact.
 */
#include <gtest/gtest.h>

#include "GameEngine/Infrastracture/Types/Delegate.h"
#include "IntervalLoopActionEnumerator.h"
#include "platform/clock.h"

namespace framework_test {
namespace {

using GameEngine::Infrastracture::Types::MakeDelegate;

TEST(IntervalLoopActionEnumerator, RunsAtMostOncePerIntervalAndNeverEnds) {
    platform::VirtualClock clock;
    int calls = 0;
    IntervalLoopActionEnumerator task([&] { ++calls; }, 100, "Invoke", &clock);

    EXPECT_TRUE(task.MoveNext());
    EXPECT_EQ(calls, 0);
    clock.Advance(100'000'000);
    EXPECT_TRUE(task.MoveNext());  // due, but not strictly past it yet
    EXPECT_EQ(calls, 0);
    // At 101 ms the task is past its due moment and runs. The second MoveNext at the same time
    // does not run it again, because the next moment is already set.
    clock.Advance(1'000'000);
    EXPECT_TRUE(task.MoveNext());
    EXPECT_TRUE(task.MoveNext());
    EXPECT_EQ(calls, 1);
    EXPECT_EQ(task.Current(), nullptr);

    task.SetInterval(500);  // the moment already due stays
    EXPECT_EQ(task.IntervalMS(), 500);
    // Now at 202 ms, past the moment set with the old 100 ms interval. The run after this one is
    // the first to use 500 ms.
    clock.Advance(101'000'000);
    task.MoveNext();
    EXPECT_EQ(calls, 2);
    clock.Advance(101'000'000);
    task.MoveNext();
    EXPECT_EQ(calls, 2);  // now 500 ms apart

    // Reset happens at 303 ms, so the task is due at 803: nothing at 802, a run at 804. Without it
    // the task would have been due near 702 and would have run at 802.
    task.Reset();  // due 500 ms from now
    clock.Advance(499'000'000);
    task.MoveNext();
    EXPECT_EQ(calls, 2);
    clock.Advance(2'000'000);
    task.MoveNext();
    EXPECT_EQ(calls, 3);
}

struct Ticker {
    void Tick() {}
};

TEST(IntervalLoopActionEnumerator, ToStringNamesTheDeclaringClassAndTheMethod) {
    platform::VirtualClock clock;
    Ticker ticker;
    IntervalLoopActionEnumerator task(MakeDelegate(&ticker, &Ticker::Tick), 10, "Tick", &clock);
    EXPECT_EQ(task.ToString(), "framework_test.(anonymous namespace).Ticker.Tick");
}

}  // namespace
}  // namespace framework_test
