/*
 * Drives TaskScheduler by hand, frame by frame, with a game clock the tests control. Step-based
 * tasks go in through Run and first advance at the next tick; coroutine routines go in through
 * Start and run at once up to their first await. Both give back a TaskRoutine handle for asking
 * about the task and stopping it. Tasks and routines write to a shared trace, so most tests
 * compare one list of strings to check order, timing and lifetime together.
 */
#include "platform/tasks.h"

#include <gtest/gtest.h>

#include <functional>
#include <memory>
#include <stdexcept>
#include <string>
#include <vector>

#include "platform/log.h"

namespace platform {
namespace {

/// A task of `steps` steps that appends "<name><step>" to a shared trace at every step.
class CountingTask : public ITask {
public:
    // The trace is kept by reference, so it must outlive the task.
    CountingTask(std::string name, int steps, std::vector<std::string>& trace)
        : name_(std::move(name)), steps_(steps), trace_(trace) {}
    bool MoveNext() override {
        // The step that returns false still does its work: with 2 steps the task records "a1" and
        // goes on, then records "a2" and is finished.
        trace_.push_back(name_ + std::to_string(++done_));
        return done_ < steps_;
    }
    void Reset() override { done_ = 0; }

private:
    std::string name_;
    int steps_;
    int done_ = 0;
    std::vector<std::string>& trace_;
};

/// A task whose steps are given as functions; returns false after the last.
class ScriptTask : public ITask {
public:
    explicit ScriptTask(std::vector<std::function<void()>> steps) : steps_(std::move(steps)) {}
    bool MoveNext() override {
        // Needs at least one step and no call after the false. The index moves on before the step
        // runs, so a step that throws already counts as used.
        steps_[next_++]();
        return next_ < steps_.size();
    }

private:
    std::vector<std::function<void()>> steps_;
    size_t next_ = 0;
};

class Scheduler : public ::testing::Test {
protected:
    double gameTime = 0;
    // The scheduler asks for the time through this function, so a test moves the clock simply by
    // changing gameTime.
    TaskScheduler scheduler{[this] { return gameTime; }};
    std::vector<std::string> trace;

    std::shared_ptr<ITask> Counting(const char* name, int steps) {
        return std::make_shared<CountingTask>(name, steps, trace);
    }
    /// Runs one frame of `seconds`.
    void Frame(double seconds = 1.0 / 60) {
        // Time moves before the tick, so tasks already see the new time in this frame.
        gameTime += seconds;
        scheduler.Tick();
    }
};

TEST_F(Scheduler, AdvancesEachTaskOncePerTickFromTheNextTick) {
    TaskRoutine a = scheduler.Run(Counting("a", 2));
    // Tasks advance in the order they were started. a ends in frame 2 and b in frame 3, which
    // leaves nothing to run in frame 4.
    scheduler.Run(Counting("b", 3));
    EXPECT_TRUE(trace.empty());
    EXPECT_TRUE(a.IsRunning());
    Frame();
    EXPECT_EQ(trace, (std::vector<std::string>{"a1", "b1"}));
    Frame();
    EXPECT_FALSE(a.IsRunning());  // its second step returned false
    EXPECT_EQ(scheduler.RunningCount(), 1u);
    Frame();
    Frame();
    EXPECT_EQ(trace, (std::vector<std::string>{"a1", "b1", "a2", "b2", "b3"}));
    EXPECT_EQ(scheduler.RunningCount(), 0u);
}

TEST_F(Scheduler, ATaskStartedDuringATickFirstAdvancesInTheNextTick) {
    // The empty second step keeps the starter alive in frame 2, so the new task is seen running
    // beside it.
    scheduler.Run(std::make_shared<ScriptTask>(
        std::vector<std::function<void()>>{[this] { scheduler.Run(Counting("late", 1)); }, [] {}}));
    Frame();
    EXPECT_TRUE(trace.empty());
    Frame();
    EXPECT_EQ(trace, (std::vector<std::string>{"late1"}));
}

TEST_F(Scheduler, AStoppedTaskTakesNoFurtherStep) {
    TaskRoutine before = scheduler.Run(Counting("never", 5));
    before.Stop();
    // Declared before the task so that the step can capture it by reference. Run does not execute
    // the step, so the handle is filled by the time the step uses it.
    TaskRoutine self;
    self = scheduler.Run(std::make_shared<ScriptTask>(
        std::vector<std::function<void()>>{[&] {
                                               trace.push_back("self");
                                               self.Stop();
                                           },
                                           [&] { trace.push_back("after stop"); }}));
    Frame();
    Frame();
    EXPECT_EQ(trace, (std::vector<std::string>{"self"}));
    EXPECT_FALSE(before.IsRunning());
    EXPECT_FALSE(self.IsRunning());
    TaskRoutine().Stop();  // empty handle: harmless
    self.Stop();           // stopped twice: harmless
}

TEST_F(Scheduler, AFailingTaskIsLoggedAndStoppedWhileTheOthersGoOn) {
    log::Capture capture;
    // The failing task comes first in the tick, so "ok1" in the same frame shows that the
    // exception did not cut the tick short.
    TaskRoutine failing = scheduler.Run(std::make_shared<ScriptTask>(std::vector<std::function<void()>>{
        [] { throw std::runtime_error("boom"); }, [&] { trace.push_back("after throw"); }}));
    scheduler.Run(Counting("ok", 2));
    Frame();
    Frame();
    EXPECT_EQ(capture.Count("[TaskScheduler] task failed: boom"), 1);
    EXPECT_EQ(capture.Texts(LogLevel::Error).size(), 1u);
    EXPECT_FALSE(failing.IsRunning());
    EXPECT_EQ(trace, (std::vector<std::string>{"ok1", "ok2"}));
}

TEST_F(Scheduler, TickFromInsideATaskIsRefused) {
    log::Capture capture;
    scheduler.Run(
        std::make_shared<ScriptTask>(std::vector<std::function<void()>>{[this] { scheduler.Tick(); }}));
    // A nested tick that was let through would advance this task twice in one frame and leave
    // "once2" in the trace.
    scheduler.Run(Counting("once", 3));
    Frame();
    EXPECT_EQ(trace, (std::vector<std::string>{"once1"}));
    EXPECT_EQ(capture.CountContaining("called from inside a task"), 1);
}

TEST_F(Scheduler, NullTasksAreRefused) {
    log::Capture capture;
    EXPECT_FALSE(scheduler.Run(nullptr));
    TaskCollection collection;
    // Add returns the collection even when it refuses a task, so a chain of calls goes on. Each of
    // the two refusals logs one warning.
    EXPECT_EQ(&collection.Add(nullptr), &collection);
    EXPECT_EQ(collection.Count(), 0u);
    EXPECT_EQ(capture.Texts(LogLevel::Warning).size(), 2u);
}

// --- serial collections --------------------------------------------------------------------------------

TEST_F(Scheduler, ACollectionRunsItsTasksOneAfterAnotherWithoutALostFrame) {
    // A finished task hands over within the same step, so these five steps take three frames.
    auto collection = std::make_shared<TaskCollection>();
    EXPECT_EQ(&collection->Add(Counting("a", 2)).Add(Counting("b", 1)).Add(Counting("c", 2)),
              collection.get());
    TaskRoutine r = scheduler.Run(collection);
    Frame();
    Frame();  // a2 finishes a; b1 runs in the same step and finishes b; c1 too
    EXPECT_EQ(trace, (std::vector<std::string>{"a1", "a2", "b1", "c1"}));
    Frame();
    EXPECT_EQ(trace.back(), "c2");
    EXPECT_FALSE(r.IsRunning());
}

TEST_F(Scheduler, AnEmptyCollectionFinishesAtItsFirstStep) {
    // With no task to run, the first step has nothing to wait for and reports the end.
    TaskRoutine r = scheduler.Run(std::make_shared<TaskCollection>());
    Frame();
    EXPECT_FALSE(r.IsRunning());
}

TEST(TaskCollectionReset, StartsOverFromTheFirstTask) {
    std::vector<std::string> trace;
    TaskCollection collection;
    collection.Add(std::make_shared<CountingTask>("a", 1, trace))
        .Add(std::make_shared<CountingTask>("b", 1, trace));
    while (collection.MoveNext()) {
    }
    // The trace must show "a1" again and not "a2", so resetting the collection has to reset the
    // tasks in it as well.
    collection.Reset();
    while (collection.MoveNext()) {
    }
    EXPECT_EQ(trace, (std::vector<std::string>{"a1", "b1", "a1", "b1"}));
}

// --- waiting -------------------------------------------------------------------------------------------

struct WaitCase {
    const char* name;
    double seconds;
    double frameSeconds;
    int callbackFrame;  // the frame (1-based) whose Tick calls the callback; 0 = none of 20
};

class WaitSecondsSchedule : public Scheduler, public ::testing::WithParamInterface<WaitCase> {};

TEST_P(WaitSecondsSchedule, CallsBackOnceWhenTheScaledTimeHasPassed) {
    const WaitCase& c = GetParam();
    int calls = 0, calledAt = 0;
    // The clock of the wait starts at its own first step, in frame 1, and not when Run is called.
    TaskRoutine r = scheduler.Run(std::make_shared<WaitSecondsTask>(c.seconds, [&] { ++calls; }));
    for (int frame = 1; frame <= 20; ++frame) {
        Frame(c.frameSeconds);
        if (calls == 1 && calledAt == 0)
            calledAt = frame;
    }
    EXPECT_EQ(calls, c.callbackFrame > 0 ? 1 : 0);
    EXPECT_EQ(calledAt, c.callbackFrame);
    EXPECT_EQ(r.IsRunning(), c.callbackFrame == 0);
}

// With frames of 0.125 the wait starts at 0.125 and is due at 0.625, which is frame 5; these
// fractions are exact in binary, so no rounding shifts the frame. A wait of zero starts in frame 1
// and calls back in frame 2. With the clock standing still the task is running after all 20
// frames.
INSTANTIATE_TEST_SUITE_P(Cases, WaitSecondsSchedule,
                         ::testing::Values(WaitCase{"ZeroStillTakesOneFrame", 0.0, 0.1, 2},
                                           WaitCase{"NegativeIsZero", -3.0, 0.1, 2},
                                           WaitCase{"HalfSecondAtEighthSeconds", 0.5, 0.125, 5},
                                           WaitCase{"PausedGameTimeWaits", 1.0, 0.0, 0}),
                         [](const auto& info) { return std::string(info.param.name); });

TEST_F(Scheduler, AWaitCannotBeResetSoItsCallbackRunsOnce) {
    log::Capture capture;
    int calls = 0;
    auto wait = std::make_shared<WaitSecondsTask>(0.0, [&] { ++calls; });
    scheduler.Run(wait);
    Frame();
    Frame();
    // The wait has already called back. Reset only logs a warning, so running the same object
    // again must leave the count at 1.
    wait->Reset();
    EXPECT_EQ(capture.Texts(LogLevel::Warning).size(), 1u);
    scheduler.Run(wait);
    Frame();
    Frame();
    EXPECT_EQ(calls, 1);
}

// Had both waits started together, both would have called back at 1.5.
TEST_F(Scheduler, WaitsInACollectionStartWhenTheirTurnComes) {
    auto collection = std::make_shared<TaskCollection>();
    collection->Add(std::make_shared<WaitSecondsTask>(1.0, [&] { trace.push_back("first"); }))
        .Add(std::make_shared<WaitSecondsTask>(1.0, [&] { trace.push_back("second"); }));
    scheduler.Run(collection);
    std::vector<double> at;
    for (int frame = 0; frame < 10; ++frame) {
        const size_t before = trace.size();
        Frame(0.5);
        if (trace.size() > before)
            at.push_back(gameTime);
    }
    EXPECT_EQ(trace, (std::vector<std::string>{"first", "second"}));
    EXPECT_EQ(at, (std::vector<double>{1.5, 2.5}));  // started at 0.5, then again at 1.5
}

TEST(WaitSecondsTaskTime, NeedsASchedulerOrAnExplicitTimeSource) {
    // Neither a scheduler nor a time function has been given, so the first step has no clock to
    // read.
    WaitSecondsTask orphan(1.0);
    EXPECT_THROW(orphan.MoveNext(), std::logic_error);

    double now = 10;
    bool called = false;
    WaitSecondsTask own(
        1.0, [&] { called = true; }, [&] { return now; });
    // The first step only notes the start, 10. At 10.5 half a second is missing; at 11 exactly one
    // second has passed, and that already counts as done.
    EXPECT_TRUE(own.MoveNext());
    now = 10.5;
    EXPECT_TRUE(own.MoveNext());
    now = 11;
    EXPECT_FALSE(own.MoveNext());
    EXPECT_TRUE(called);
}

// --- frame routines ------------------------------------------------------------------------------------

/// Appends to a trace when destroyed: shows when a routine frame's locals die.
struct DestroyMark {
    std::vector<std::string>* trace;
    ~DestroyMark() { trace->push_back("destroyed"); }
};

Routine Fade(std::vector<std::string>& trace, int frames) {
    // Declared first, so "destroyed" is recorded after "end" when the routine runs through, and
    // without "end" when it is stopped early.
    DestroyMark mark{&trace};
    for (int i = 1; i <= frames; ++i) {
        trace.push_back("step" + std::to_string(i));
        co_await NextFrame{};
    }
    trace.push_back("end");
}

TEST_F(Scheduler, ARoutineRunsAtOnceUpToItsFirstAwaitThenOncePerTick) {
    TaskRoutine r = scheduler.Start(Fade(trace, 2));
    EXPECT_EQ(trace, (std::vector<std::string>{"step1"}));
    EXPECT_TRUE(r.IsRunning());
    Frame();
    EXPECT_EQ(trace.back(), "step2");
    Frame();
    // The frame dies in the tick in which the routine ends, although the handle r still exists.
    EXPECT_EQ(trace, (std::vector<std::string>{"step1", "step2", "end", "destroyed"}));
    EXPECT_FALSE(r.IsRunning());
}

TEST_F(Scheduler, StoppingARoutineDestroysItsFrameAtOnce) {
    TaskRoutine r = scheduler.Start(Fade(trace, 5));
    // "destroyed" must appear without another tick: Stop itself releases the frame.
    r.Stop();
    EXPECT_EQ(trace, (std::vector<std::string>{"step1", "destroyed"}));
    Frame();
    EXPECT_EQ(trace.size(), 2u);
}

// The token is taken by value, so the coroutine frame holds a copy and use_count tells whether
// that frame still exists.
Routine Hold(std::shared_ptr<int> token) {
    co_await NextFrame{};
    *token += 1;
}

TEST_F(Scheduler, ARoutineNeverStartedIsDestroyedWithItsObject) {
    auto token = std::make_shared<int>(0);
    { Routine unused = Hold(token); }
    EXPECT_EQ(token.use_count(), 1);  // its frame, holding a copy, is gone
    EXPECT_EQ(*token, 0);
}

Routine WaitThenMark(std::vector<std::string>& trace, double seconds) {
    co_await WaitSeconds{seconds};
    trace.push_back("woke");
}

TEST_F(Scheduler, ARoutineWaitsScaledGameTime) {
    // Start runs the routine up to its await at once, so the wait counts from 0 and four frames of
    // 0.25 end it at 1.0. A WaitSecondsTask given to Run would count from its first tick.
    scheduler.Start(WaitThenMark(trace, 1.0));
    std::vector<double> wokeAt;
    for (int frame = 0; frame < 8; ++frame) {
        Frame(0.25);
        if (!trace.empty() && wokeAt.empty())
            wokeAt.push_back(gameTime);
    }
    EXPECT_EQ(wokeAt, (std::vector<double>{1.0}));
}

TEST_F(Scheduler, AZeroWaitInARoutineStillYieldsAFrame) {
    scheduler.Start(WaitThenMark(trace, 0.0));
    EXPECT_TRUE(trace.empty());
    // The clock does not move in this frame, so the tick alone is what resumes the routine.
    Frame(0.0);
    EXPECT_EQ(trace.size(), 1u);
}

// The co_await makes this a coroutine even when that branch is not taken, so with atOnce the
// exception arises while Start runs the body.
Routine Throws(bool atOnce) {
    if (!atOnce)
        co_await NextFrame{};
    throw std::runtime_error("routine broke");
}

TEST_F(Scheduler, AFailingRoutineIsLoggedAndStopped) {
    log::Capture capture;
    // The exception does not reach the caller of Start; it gets a handle that is no longer
    // running, and the failure is logged as it is for one during a tick.
    TaskRoutine atStart = scheduler.Start(Throws(true));
    EXPECT_FALSE(atStart.IsRunning());
    TaskRoutine later = scheduler.Start(Throws(false));
    EXPECT_TRUE(later.IsRunning());
    Frame();
    EXPECT_FALSE(later.IsRunning());
    EXPECT_EQ(capture.Count("[TaskScheduler] task failed: routine broke"), 2);
}

TEST_F(Scheduler, TasksOfAnOwnerThatIsGoneTakeNoFurtherStep) {
    auto owner = std::make_shared<int>(0);
    TaskRoutine task = scheduler.Run(Counting("t", 5), owner);
    TaskRoutine routine = scheduler.Start(Fade(trace, 5), owner);
    Frame();
    owner.reset();
    Frame();
    Frame();
    // "step1" comes from Start and "t1" and "step2" from the first frame. The next tick finds the
    // owner gone, takes no step and destroys the routine's frame.
    EXPECT_EQ(trace, (std::vector<std::string>{"step1", "t1", "step2", "destroyed"}));
    EXPECT_FALSE(task.IsRunning());
    EXPECT_FALSE(routine.IsRunning());

    log::Capture capture;
    EXPECT_TRUE(scheduler.Run(Counting("late", 1), std::weak_ptr<const void>()));  // no owner
    // An empty weak_ptr means no owner, while one whose object has died means the owner is gone.
    // expired() is true for both, so it cannot tell these cases apart.
    std::weak_ptr<const void> gone;
    {
        auto shortLived = std::make_shared<int>(0);
        gone = shortLived;
    }
    EXPECT_FALSE(scheduler.Run(Counting("never", 1), gone));
    EXPECT_EQ(capture.Texts(LogLevel::Warning).size(), 1u);
    Frame();
    EXPECT_EQ(trace.back(), "late1");
}

TEST(SchedulerLifetime, DestroyingTheSchedulerEndsItsRoutinesAndLeavesHandlesSafe) {
    // The trace and the handle are declared outside the scope, so both outlive the scheduler: the
    // routine's frame can still write its mark, and the handle can be used afterwards.
    std::vector<std::string> trace;
    TaskRoutine r;
    {
        TaskScheduler scheduler([] { return 0.0; });
        r = scheduler.Start(Fade(trace, 3));
    }
    EXPECT_EQ(trace, (std::vector<std::string>{"step1", "destroyed"}));
    EXPECT_FALSE(r.IsRunning());
    r.Stop();
}

}  // namespace
}  // namespace platform
