/*
 * Drives timers on a virtual clock to pin down how ticks become handler calls. Advancing the
 * engine queues deliveries and the main-thread update runs them, so a test can act between the two
 * steps, while Frame does both at once. The invoker's timer count shows whether a timer is still
 * registered.
 */
#include <gtest/gtest.h>

#include <stdexcept>
#include <thread>

#include "Invoker.h"
#include "TimerInvoker.h"
#include "TimersFixture.h"

namespace framework_test {
namespace {

using GameEngine::Infrastracture::Types::MakeDelegate;

TEST_F(Timers, DelayRunsItsCallbackOnceOnTheMainThreadNoEarlierThanTheDelay) {
    int calls = 0;
    std::thread::id ranOn;
    TimerInvoker::Delay(0.5f, [&] {
        ++calls;
        ranOn = std::this_thread::get_id();
    });
    // Stops 1 ms short of the delay; the next frame brings the clock to 0.5 s.
    Frame(0.499);
    EXPECT_EQ(calls, 0);
    Frame(0.001);
    EXPECT_EQ(calls, 1);
    EXPECT_EQ(ranOn, std::this_thread::get_id());
    for (int i = 0; i < 10; ++i) Frame(0.5);
    EXPECT_EQ(calls, 1);
    EXPECT_EQ(Invoker::Get().TimerCount(), 0u);
}

// With nothing to call, the tick must still end the timer, so the count goes from 1 to 0.
TEST_F(Timers, ADelayWithAnEmptyCallbackOnlyStopsItsTimer) {
    TimerInvoker::Delay(0.1f, {});
    EXPECT_EQ(Invoker::Get().TimerCount(), 1u);
    Frame(0.1);
    EXPECT_EQ(Invoker::Get().TimerCount(), 0u);
}

TEST_F(Timers, ADelayCallbackThatThrowsIsNotCalledAgainAndTheErrorReachesTheLoop) {
    int calls = 0;
    TimerInvoker::Delay(0.1f, [&] {
        ++calls;
        throw std::runtime_error("delayed call failed");
    });
    // Frame is split here so that the exception is expected from the update alone, not from
    // advancing the clock.
    engine.Advance(0.1);
    EXPECT_THROW(mainThread.Update(), std::runtime_error);
    for (int i = 0; i < 5; ++i) Frame(0.1);
    EXPECT_EQ(calls, 1);
    EXPECT_EQ(Invoker::Get().TimerCount(), 0u);
}

TEST_F(Timers, StopDropsTheHandlersSoAQueuedDeliveryRunsNothing) {
    int calls = 0;
    TimerInvoker timer(0.1f, 0);
    timer += [&] { ++calls; };
    engine.Advance(0.1);  // the tick has queued its delivery
    timer.Stop();
    mainThread.Update();
    EXPECT_EQ(calls, 0);
    EXPECT_EQ(timer.HandlerCount(), 0u);
    EXPECT_FALSE(timer.IsRunning());
}

TEST_F(Timers, WithoutALimitATimerTicksUntilStoppedAndWithOneItDeliversExactlyThatMany) {
    struct Case {
        float limit;
        int expectedDeliveries;
    };
    // A limit of 0 or below means no limit, so all ten frames deliver and the timer still runs. A
    // limit of 3 delivers three times, after which the timer has stopped by itself.
    for (Case c : {Case{0, 10}, Case{-1, 10}, Case{3, 3}}) {
        SCOPED_TRACE(c.limit);
        int calls = 0;
        TimerInvoker timer(0.1f, c.limit);
        timer += [&] { ++calls; };
        for (int i = 0; i < 10; ++i) Frame(0.1);
        EXPECT_EQ(calls, c.expectedDeliveries);
        EXPECT_EQ(timer.IsRunning(), c.limit <= 0);
        timer.Stop();
        EXPECT_EQ(Invoker::Get().TimerCount(), 0u);
    }
}

TEST_F(Timers, AHandlerBuiltAgainFromTheSameObjectAndMemberIsRemoved) {
    struct Counter {
        int calls = 0;
        void Tick() { ++calls; }
    } counter;
    TimerInvoker timer(0.1f, 0);
    timer.AddOnUpdate(MakeDelegate(&counter, &Counter::Tick));
    timer.AddOnUpdate(MakeDelegate(&counter, &Counter::Tick));
    // This delegate is a new object, so it can only match by target and member. One removal takes
    // away one of the two equal handlers, leaving a count of 1, not 2 or 0.
    timer.RemoveOnUpdate(MakeDelegate(&counter, &Counter::Tick));
    Frame(0.1);
    EXPECT_EQ(counter.calls, 1);
}

TEST_F(Timers, StopEndsATimerThatAnInitMadeTheInvokerForget) {
    int calls = 0;
    TimerInvoker timer(0.1f, 0);
    timer += [&] { ++calls; };
    // The timer still ticks after Init, so Stop cannot depend on the invoker still knowing it.
    Invoker::Get().Init();
    Frame(0.1);
    EXPECT_EQ(calls, 1);
    timer.Stop();
    for (int i = 0; i < 5; ++i) Frame(0.1);
    EXPECT_EQ(calls, 1);
}

}  // namespace
}  // namespace framework_test
