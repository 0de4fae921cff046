/*
 * Drives a MainThreadManager by hand on a single thread: a test queues work with the static Call
 * and runs it by calling Update itself, or runs a pooled MainThreadAction inline through Wait.
 * Queue, pool and pump are reached through static functions, so the tests check state that is not
 * tied to one manager object. The fixture wakes its manager in the constructor; the last two tests
 * use CleanFramework directly because they must control when, or whether, a pump exists.
 */
#include <gtest/gtest.h>

#include <memory>
#include <stdexcept>
#include <string>
#include <vector>

#include "MainThreadManager.h"
#include "framework_fixture.h"
#include "platform/log.h"

namespace framework_test {
namespace {

// Main-thread behaviour on one thread; the cross-thread guarantees are in tests/threading.
class MainThreadDispatch : public CleanFramework {
protected:
    // Awake runs on the test's own thread, which makes it the main thread; the Wait tests depend
    // on this to run their action inline.
    MainThreadDispatch() { manager.Awake(); }
    MainThreadManager manager;
    // Entries are in order of execution, so comparing the whole vector checks both what ran and
    // when.
    std::vector<std::string> ran;
};

TEST_F(MainThreadDispatch, CallsRunAtTheNextUpdateInQueueOrderNeverInline) {
    MainThreadManager::Call([this] { ran.push_back("a"); });
    MainThreadManager::Call([this] {
        ran.push_back("b");
        // Queued while Update is running, so it belongs to the following batch: the first Update
        // gives a and b, the second adds this one.
        MainThreadManager::Call([this] { ran.push_back("queued by b"); });
    });
    EXPECT_TRUE(ran.empty());

    manager.Update();
    EXPECT_EQ(ran, (std::vector<std::string>{"a", "b"}));
    manager.Update();
    EXPECT_EQ(ran.back(), "queued by b");
}

TEST_F(MainThreadDispatch, CallWithAnObjectPassesTheVeryObject) {
    auto payload = std::make_shared<int>(7);
    const int* seen = nullptr;
    // The addresses of the int are compared, not the values, so a copy that also holds 7 would
    // fail. The test keeps its own payload reference, which keeps the address valid after the
    // action is gone.
    MainThreadManager::Call([&seen](std::shared_ptr<int>& p) { seen = p.get(); }, payload);
    manager.Update();
    EXPECT_EQ(seen, payload.get());
}

TEST_F(MainThreadDispatch, AnActionThatThrowsLeavesUpdateAndTheRestRunsNextTime) {
    MainThreadManager::Call([] { throw std::runtime_error("action failed"); });
    MainThreadManager::Call([this] { ran.push_back("after"); });
    // The throwing action is already off the queue when the exception leaves, otherwise the second
    // Update below would throw again.
    EXPECT_THROW(manager.Update(), std::runtime_error);
    EXPECT_TRUE(ran.empty());
    manager.Update();
    EXPECT_EQ(ran, (std::vector<std::string>{"after"}));
}

TEST_F(MainThreadDispatch, WaitOnTheMainThreadRunsAtOnceAndReturnsTheActionToThePool) {
    // The pool lives for the whole process: hold its idle actions so that this test starts it empty.
    std::vector<MainThreadAction*> held;
    while (MainThreadManager::FreeCount() > 0) held.push_back(&MainThreadManager::GetMainThreadAction());

    // With the pool drained this object must be newly made, and after its Wait it is the only idle
    // one. That makes the identity checks below exact.
    MainThreadAction& first = MainThreadManager::GetMainThreadAction();
    first.action = [this] { ran.push_back("inline"); };
    first.Wait();

    EXPECT_EQ(ran, (std::vector<std::string>{"inline"}));
    // Zero waiting shows that the action ran directly and was not also put in the queue.
    EXPECT_EQ(MainThreadManager::WaitingCount(), 0u);
    EXPECT_FALSE(static_cast<bool>(first.action));

    // The pool hands back the oldest idle action first; an empty pool makes a new one.
    MainThreadAction& again = MainThreadManager::GetMainThreadAction();
    EXPECT_EQ(&again, &first);
    MainThreadAction& fresh = MainThreadManager::GetMainThreadAction();
    EXPECT_NE(&fresh, &first);
    fresh.Wait();  // no action: nothing runs, it goes back to the pool
    again.Wait();
    MainThreadAction& next = MainThreadManager::GetMainThreadAction();
    // The idle order follows the order of return: fresh went back before again, so fresh comes out
    // first.
    EXPECT_EQ(&next, &fresh);
    next.Wait();
    // Gives the drained actions back, since the pool is shared by the tests that run later in this
    // process.
    for (MainThreadAction* mta : held) mta->Wait();
}

TEST_F(MainThreadDispatch, AnInlineActionThatThrowsStillReturnsItsObjectToThePool) {
    MainThreadAction& mta = MainThreadManager::GetMainThreadAction();
    // Counted after mta was taken, so its return adds exactly one, however many idle actions
    // earlier tests left.
    const size_t idle = MainThreadManager::FreeCount();
    mta.action = [] { throw std::runtime_error("inline failed"); };
    EXPECT_THROW(mta.Wait(), std::runtime_error);
    EXPECT_EQ(MainThreadManager::FreeCount(), idle + 1);
    EXPECT_FALSE(static_cast<bool>(mta.action));
}

TEST_F(MainThreadDispatch, ASecondAwakeWarnsAndChangesNothing) {
    platform::InvokePump* pump = MainThreadManager::Pump();
    MainThreadManager second;
    platform::log::Capture capture;
    second.Awake();
    EXPECT_EQ(capture.Count("Multiple MainThread InvokePumps were added to the scene."), 1);
    EXPECT_EQ(MainThreadManager::Pump(), pump);
    EXPECT_EQ(MainThreadManager::mainThread(), std::this_thread::get_id());
}

TEST_F(CleanFramework, CallsMadeBeforeThePumpExistsWaitForItInOrder) {
    std::vector<std::string> ran;
    platform::log::Capture capture;
    MainThreadManager::Call([&] { ran.push_back("early 1"); });
    MainThreadManager::Call([&] { ran.push_back("early 2"); });
    // Two early calls give one message: it is logged once for the wait, not once per call.
    EXPECT_EQ(capture.Count(
                  "[MainThreadManager::Call] no invoke pump yet; actions wait for MainThreadManager.Awake"),
              1);

    MainThreadManager manager;
    manager.Awake();
    MainThreadManager::Call([&] { ran.push_back("after awake"); });
    manager.Update();
    EXPECT_EQ(ran, (std::vector<std::string>{"early 1", "early 2", "after awake"}));
}

TEST_F(CleanFramework, TheInstanceInChargeTakesItsPumpBackWhenDestroyedSoALaterRunStartsAfresh) {
    // Declared outside every scope below, so an action that wrongly survived its run would add a
    // visible entry here instead of writing to a dead vector.
    std::vector<std::string> ran;
    {
        MainThreadManager first;
        first.Awake();
        {
            MainThreadManager bystander;  // never in charge: its end changes nothing
        }
        EXPECT_NE(MainThreadManager::Pump(), nullptr);
        MainThreadManager::Call([&] { ran.push_back("lost with its run"); });
    }
    EXPECT_EQ(MainThreadManager::Pump(), nullptr);
    EXPECT_EQ(MainThreadManager::mainThread(), std::thread::id{});

    {
        MainThreadManager neverWoke;
        // No pump exists here, and the test above shows that Awake keeps such early calls. Only
        // the end of neverWoke can therefore drop this one before the later run.
        MainThreadManager::Call([&] { ran.push_back("queued before a pump, in a run that had none"); });
    }
    MainThreadManager later;
    later.Awake();  // takes charge: no earlier instance holds the pump any more
    MainThreadManager::Call([&] { ran.push_back("later run"); });
    later.Update();
    EXPECT_EQ(ran, (std::vector<std::string>{"later run"}));
    EXPECT_EQ(MainThreadManager::mainThread(), std::this_thread::get_id());
}

}  // namespace
}  // namespace framework_test
