#include <gtest/gtest.h>

#include <atomic>
#include <limits>
#include <stdexcept>
#include <thread>

#include "FrameworkFixtures.h"
#include "IntervalLoopActionEnumerator.h"
#include "Invoker.h"
#include "MainThreadManager.h"
#include "TaskCollectionExtensions.h"
#include "TimerInvoker.h"
#include "platform/tasks.h"

namespace framework_test {
namespace {

using GameEngine::Infrastracture::Types::MakeDelegate;

// Timers on the engine's virtual clock; Advance runs the ticks on worker threads, Update delivers them.
class Timers : public CleanFramework {
protected:
    Timers() { mainThread.Awake(); }
    // Moves the clock by `seconds` and runs one main-thread pass.
    void Frame(double seconds) {
        engine.Advance(seconds);
        mainThread.Update();
    }

    HeadlessEngine engine;
    MainThreadManager mainThread;
};

TEST_F(Timers, DelayRunsItsCallbackOnceOnTheMainThreadNoEarlierThanTheDelay) {
    int calls = 0;
    std::thread::id ranOn;
    TimerInvoker::Delay(0.5f, [&] {
        ++calls;
        ranOn = std::this_thread::get_id();
    });
    Frame(0.499);
    EXPECT_EQ(calls, 0);
    Frame(0.001);
    EXPECT_EQ(calls, 1);
    EXPECT_EQ(ranOn, std::this_thread::get_id());
    for (int i = 0; i < 10; ++i) Frame(0.5);
    EXPECT_EQ(calls, 1);
    EXPECT_EQ(Invoker::Get().TimerCount(), 0u);
}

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
    timer.RemoveOnUpdate(MakeDelegate(&counter, &Counter::Tick));
    Frame(0.1);
    EXPECT_EQ(counter.calls, 1);
}

TEST_F(Timers, AddTimerTruncatesToWholeMillisecondsAndTicksNoEarlier) {
    struct Case {
        float seconds;
        int64_t ms;
    };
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
    engine.Advance(1.0);
    EXPECT_EQ(ticks.load(), 0);
}

TEST_F(Timers, StopEndsATimerThatAnInitMadeTheInvokerForget) {
    int calls = 0;
    TimerInvoker timer(0.1f, 0);
    timer += [&] { ++calls; };
    Invoker::Get().Init();
    Frame(0.1);
    EXPECT_EQ(calls, 1);
    timer.Stop();
    for (int i = 0; i < 5; ++i) Frame(0.1);
    EXPECT_EQ(calls, 1);
}

TEST(IntervalLoopActionEnumerator, RunsAtMostOncePerIntervalAndNeverEnds) {
    platform::VirtualClock clock;
    int calls = 0;
    IntervalLoopActionEnumerator task([&] { ++calls; }, 100, "Invoke", &clock);

    EXPECT_TRUE(task.MoveNext());
    EXPECT_EQ(calls, 0);
    clock.Advance(100'000'000);
    EXPECT_TRUE(task.MoveNext());  // due, but not strictly past it yet
    EXPECT_EQ(calls, 0);
    clock.Advance(1'000'000);
    EXPECT_TRUE(task.MoveNext());
    EXPECT_TRUE(task.MoveNext());
    EXPECT_EQ(calls, 1);
    EXPECT_EQ(task.Current(), nullptr);

    task.SetInterval(500);  // the moment already due stays
    EXPECT_EQ(task.IntervalMS(), 500);
    clock.Advance(101'000'000);
    task.MoveNext();
    EXPECT_EQ(calls, 2);
    clock.Advance(101'000'000);
    task.MoveNext();
    EXPECT_EQ(calls, 2);  // now 500 ms apart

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

TEST(TaskCollectionExtensions, AppendsAWaitAndReturnsTheSameCollection) {
    double now = 0;
    platform::TaskScheduler scheduler([&] { return now; });
    auto collection = std::make_shared<platform::TaskCollection>();
    bool after = false;
    platform::TaskCollection& same = TaskCollectionExtensions::Add(*collection, 0.5f);
    EXPECT_EQ(&same, collection.get());
    collection->Add(std::make_shared<platform::WaitSecondsTask>(0.0, [&] { after = true; }));

    platform::TaskRoutine routine = scheduler.Run(collection);
    for (; now < 0.45; now += 0.1) scheduler.Tick();
    EXPECT_FALSE(after);
    for (int i = 0; i < 4; ++i, now += 0.1) scheduler.Tick();
    EXPECT_TRUE(after);
}

}  // namespace
}  // namespace framework_test
