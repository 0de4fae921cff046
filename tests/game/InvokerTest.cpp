/*
 * Checks timers that are added, removed and released through the shared Invoker. The fixture's
 * engine advances time by hand, so ticks can be counted to the millisecond.
 */
#include <gtest/gtest.h>

#include <atomic>
#include <cstdint>
#include <limits>

#include "Invoker.h"
#include "TimersFixture.h"
#include "platform/timers.h"

namespace framework_test {
namespace {

TEST_F(Timers, AddTimerTruncatesToWholeMillisecondsAndTicksNoEarlier) {
    struct Case {
        float seconds;
        int64_t ms;
    };
    // 0.0999f is cut to 99, not rounded to 100. Yet 0.7f, which is stored slightly below 0.7, must
    // give 700 and not 699. Negative and NaN delays become 0.
    for (Case c : {Case{0.1f, 100}, Case{0.7f, 700}, Case{0.0999f, 99}, Case{1.5f, 1500}, Case{0.0004f, 0},
                   Case{-2.0f, 0}, Case{std::numeric_limits<float>::quiet_NaN(), 0}})
        EXPECT_EQ(Invoker::ToWholeMilliseconds(c.seconds), c.ms) << c.seconds;

    std::atomic<int> ticks{0};
    platform::Timer timer = Invoker::Get().AddTimer([&] { ++ticks; }, 0.1f);
    engine.Advance(0.099);
    EXPECT_EQ(ticks.load(), 0);
    engine.Advance(0.001);
    EXPECT_EQ(ticks.load(), 1);

    Invoker::Get().RemoveTimer(timer);
    Invoker::Get().RemoveTimer(timer);  // already removed: nothing happens
    Invoker::Get().RemoveTimer(platform::Timer{});
    engine.Advance(0.5);
    EXPECT_EQ(ticks.load(), 1);
}

TEST_F(Timers, ReleaseDisposesEveryTimerAndTheNextGetIsANewEmptyInvoker) {
    std::atomic<int> ticks{0};
    Invoker& before = Invoker::Get();
    before.AddTimer([&] { ++ticks; }, 0.1f);
    before.AddTimer([&] { ++ticks; }, 0.1f);
    Invoker::Release();
    Invoker& after = Invoker::Get();
    EXPECT_NE(&after, &before);
    EXPECT_EQ(after.TimerCount(), 0u);
    // Ten times the interval, so a timer that survived the release would have ticked.
    engine.Advance(1.0);
    EXPECT_EQ(ticks.load(), 0);
}

}  // namespace
}  // namespace framework_test
