/*
 * Pins down the auto-reset event: a Set lets one wait through, repeated Sets do not add up, and a
 * timed wait returns whether the signal came.
 */
#include "platform/sync.h"

#include <gtest/gtest.h>

#include <atomic>
#include <thread>

namespace platform {
namespace {

TEST(AutoResetEventSignal, OneSetReleasesOneWaitAndResetsItself) {
    AutoResetEvent event;
    EXPECT_FALSE(event.WaitFor(0));
    event.Set();
    event.Set();   // a second Set before the wait adds nothing
    event.Wait();  // returns at once
    EXPECT_FALSE(event.WaitFor(0));
}

TEST(AutoResetEventSignal, ResetClearsAPendingSignal) {
    // Constructed with true, the event starts out set, so Reset has something to clear.
    AutoResetEvent event(true);
    event.Reset();
    EXPECT_FALSE(event.WaitFor(0));
    event.Set();
    EXPECT_TRUE(event.WaitFor(0));
}

TEST(AutoResetEventSignal, WaitForTimesOutWithoutASignal) {
    AutoResetEvent event;
    EXPECT_FALSE(event.WaitFor(5));
    EXPECT_FALSE(event.WaitFor(-1));
}

TEST(AutoResetEventSignal, ReleasesAWaiterOnAnotherThread) {
    AutoResetEvent go, done;
    std::atomic<int> stage{0};
    std::thread waiter([&] {
        go.Wait();
        stage = 1;
        done.Set();
    });
    // Holds however the threads are scheduled, because the waiter cannot pass go before it is set.
    EXPECT_EQ(stage.load(), 0);
    go.Set();
    done.Wait();
    EXPECT_EQ(stage.load(), 1);
    waiter.join();
}

}  // namespace
}  // namespace platform
