/*
 * Checks a queue whose actions run later, in batches, on the thread that owns it. Enqueue() stores
 * an action, and Run() takes the ones queued at that moment and returns how many it ran. Most
 * tests queue actions that add a letter to one string, so the string shows what ran and in which
 * order.
 */
#include "platform/invoke_pump.h"

#include <gtest/gtest.h>

#include <memory>
#include <stdexcept>
#include <string>
#include <thread>

#include "platform/log.h"

namespace platform {
namespace {

class Pump : public ::testing::Test {
protected:
    InvokePump pump;
    std::string ran;

    // The letter is captured by value because the action runs after this call has returned.
    InvokePump::Action Append(char c) {
        return [this, c] { ran += c; };
    }
};

TEST_F(Pump, RunsQueuedActionsInOrderAndNeverInline) {
    pump.Enqueue(Append('a'));
    pump.Enqueue(Append('b'));
    EXPECT_EQ(ran, "");  // not even on the owner thread
    EXPECT_EQ(pump.PendingCount(), 2u);
    EXPECT_EQ(pump.Run(), 2u);
    EXPECT_EQ(ran, "ab");
    EXPECT_EQ(pump.Run(), 0u);
    EXPECT_EQ(ran, "ab");
}

TEST_F(Pump, ActionsQueuedDuringARunWaitForTheNextRun) {
    pump.Enqueue([this] {
        ran += 'a';
        pump.Enqueue(Append('c'));
    });
    pump.Enqueue(Append('b'));
    EXPECT_EQ(pump.Run(), 2u);
    EXPECT_EQ(ran, "ab");
    EXPECT_EQ(pump.Run(), 1u);
    EXPECT_EQ(ran, "abc");
}

TEST_F(Pump, AThrowingActionLeavesTheRestOfItsBatchQueuedAheadOfNewerActions) {
    pump.Enqueue(Append('a'));
    pump.Enqueue([this] {
        pump.Enqueue(Append('d'));  // queued during the run: after the rest of the batch
        throw std::runtime_error("action broke");
    });
    pump.Enqueue(Append('b'));
    pump.Enqueue(Append('c'));
    // 'a' has run and the throwing action is used up, so 'b', 'c' and the newly queued 'd' make
    // the three still pending.
    EXPECT_THROW(pump.Run(), std::runtime_error);
    EXPECT_EQ(ran, "a");
    EXPECT_EQ(pump.PendingCount(), 3u);
    EXPECT_EQ(pump.Run(), 3u);  // the throwing action is not retried
    EXPECT_EQ(ran, "abcd");
}

TEST_F(Pump, RunOffTheOwnerThreadRunsNothing) {
    pump.Enqueue(Append('a'));
    log::Capture capture;
    // A start value that Run() would not return here, so the 0 checked later must have come from
    // the call.
    size_t ranElsewhere = 99;
    std::thread other([&] { ranElsewhere = pump.Run(); });
    // Joining first makes the other thread's result visible and keeps its Run() from overlapping
    // with this thread's.
    other.join();
    EXPECT_EQ(ranElsewhere, 0u);
    EXPECT_EQ(ran, "");
    EXPECT_EQ(capture.CountContaining("off the owner thread"), 1);
    EXPECT_EQ(pump.Run(), 1u);
}

TEST_F(Pump, RunFromInsideAnActionRunsNothing) {
    log::Capture capture;
    size_t nested = 99;
    pump.Enqueue([&] {
        pump.Enqueue(Append('b'));
        // The inner call is refused, so 'b' waits for the next outer Run() and the outer count
        // stays at 1.
        nested = pump.Run();
    });
    EXPECT_EQ(pump.Run(), 1u);
    EXPECT_EQ(nested, 0u);
    EXPECT_EQ(capture.CountContaining("inside a running action"), 1);
    EXPECT_EQ(pump.Run(), 1u);
    EXPECT_EQ(ran, "b");
}

TEST_F(Pump, EmptyActionsAreDropped) {
    log::Capture capture;
    // Dropped when queued, with a warning, so Run() has no empty action to call.
    pump.Enqueue(InvokePump::Action{});
    EXPECT_EQ(pump.PendingCount(), 0u);
    EXPECT_EQ(capture.Texts(LogLevel::Warning).size(), 1u);
    EXPECT_EQ(pump.Run(), 0u);
}

TEST(PumpLifetime, CapturesAreReleasedAfterTheirRunAndWithAnUnrunQueue) {
    auto token = std::make_shared<int>(0);
    {
        InvokePump pump;
        pump.Enqueue([token] {});
        pump.Run();
        // A count of 1 means that the test holds the last reference, so the pump let go of the
        // action and its captures once it had run.
        EXPECT_EQ(token.use_count(), 1);
        // Left in the queue on purpose: the pump's destructor must release the capture without
        // running the action.
        pump.Enqueue([token] { FAIL() << "ran after the pump's end"; });
    }
    EXPECT_EQ(token.use_count(), 1);
}

}  // namespace
}  // namespace platform
