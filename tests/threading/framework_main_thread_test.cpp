// Main-thread dispatch and delayed calls under real concurrency (also run under ThreadSanitizer).
#include <gtest/gtest.h>

#include <atomic>
#include <latch>
#include <memory>
#include <stdexcept>
#include <thread>
#include <vector>

#include "Invoker.h"
#include "MainThreadManager.h"
#include "TimerInvoker.h"
#include "framework_fixture.h"

namespace framework_test {
namespace {

// Counts, per action, how often it ran and whether it ever ran off the main thread.
struct Ledger {
    explicit Ledger(size_t actions) : runs(actions) {}
    void Run(size_t id) {
        if (std::this_thread::get_id() != mainThread)
            offMain.fetch_add(1);
        runs[id].fetch_add(1);
    }
    std::thread::id mainThread = std::this_thread::get_id();
    std::vector<std::atomic<int>> runs;
    std::atomic<int> offMain{0};
};

class ThreadingMainThreadDispatch : public CleanFramework {
protected:
    ThreadingMainThreadDispatch() { manager.Awake(); }
    MainThreadManager manager;
};

TEST_F(ThreadingMainThreadDispatch,
       ManyThreadsCallingAndWaitingAtOnceLoseNothingAndRunEverythingOnceOnTheMainThread) {
    constexpr int Threads = 8;
    constexpr int CallsPerThread = 300;
    constexpr int WaitsPerThread = 40;
    constexpr size_t PerThread = CallsPerThread + WaitsPerThread;
    Ledger ledger(Threads * PerThread);
    std::atomic<int> finished{0};
    std::atomic<int> ranBeforeWaitReturned{0};
    std::latch start(Threads);

    std::vector<std::thread> workers;
    for (int t = 0; t < Threads; ++t) {
        workers.emplace_back([&, t] {
            start.arrive_and_wait();
            size_t id = static_cast<size_t>(t) * PerThread;
            int waits = 0;
            for (int i = 0; i < CallsPerThread; ++i) {
                MainThreadManager::Call([&ledger, n = id++] { ledger.Run(n); });
                if (i % (CallsPerThread / WaitsPerThread) != 0 || waits == WaitsPerThread)
                    continue;
                ++waits;
                MainThreadAction& mta = MainThreadManager::GetMainThreadAction();
                const size_t n = id++;
                mta.action = [&ledger, n] { ledger.Run(n); };
                mta.Wait();
                if (ledger.runs[n].load() == 1)
                    ranBeforeWaitReturned.fetch_add(1);
            }
            finished.fetch_add(1);
        });
    }
    while (finished.load() < Threads) manager.Update();
    for (std::thread& w : workers) w.join();
    manager.Update();  // the calls queued after the last pass

    EXPECT_EQ(ledger.offMain.load(), 0);
    EXPECT_EQ(ranBeforeWaitReturned.load(), Threads * WaitsPerThread);
    for (size_t n = 0; n < ledger.runs.size(); ++n) ASSERT_EQ(ledger.runs[n].load(), 1) << "action " << n;
    EXPECT_EQ(MainThreadManager::WaitingCount(), 0u);
}

// One order across threads: a baton passes from thread to thread, and each holder calls before it passes
// the baton on, so every call begins after the previous one returned, on another thread. The calls must
// run in baton order. A queue that keeps order only per producer runs them grouped by thread instead
// (the idle case catches that on every run: the whole chain is one batch).
TEST_F(ThreadingMainThreadDispatch, CallsFromDifferentThreadsRunInTheOneOrderTheyWereQueuedIn) {
    constexpr int Threads = 4;
    constexpr int Hops = 2000;
    struct Case {
        const char* name;
        bool framesMeanwhile;  // the main thread runs frames while the baton passes, or only at the end
    };
    for (const Case& c : {Case{"main thread idle until the chain is queued", false},
                          Case{"main thread running frames meanwhile", true}}) {
        SCOPED_TRACE(c.name);
        std::vector<int> order;  // main thread only
        order.reserve(Hops);
        std::atomic<int> baton{0};
        std::vector<std::thread> workers;
        for (int t = 0; t < Threads; ++t) {
            workers.emplace_back([&, t] {
                for (int hop = t; hop < Hops; hop += Threads) {
                    while (baton.load(std::memory_order_acquire) != hop) std::this_thread::yield();
                    MainThreadManager::Call([&order, hop] { order.push_back(hop); });
                    baton.store(hop + 1, std::memory_order_release);
                }
            });
        }
        while (baton.load(std::memory_order_acquire) < Hops) {
            if (c.framesMeanwhile)
                manager.Update();
            else
                std::this_thread::yield();
        }
        for (std::thread& w : workers) w.join();
        manager.Update();

        ASSERT_EQ(order.size(), static_cast<size_t>(Hops));
        for (int hop = 0; hop < Hops; ++hop)
            ASSERT_EQ(order[static_cast<size_t>(hop)], hop) << "position " << hop;
    }
}

TEST_F(ThreadingMainThreadDispatch, EveryWaiterOfABatchIsReleasedEvenWhenAnActionThrowsOrThereIsNone) {
    std::atomic<int> ran{0};
    std::thread failing([&] {
        MainThreadAction& mta = MainThreadManager::GetMainThreadAction();
        mta.action = [&] {
            ran.fetch_add(1);
            throw std::runtime_error("blocked action failed");
        };
        mta.Wait();
    });
    std::thread fine([&] {
        MainThreadAction& mta = MainThreadManager::GetMainThreadAction();
        mta.action = [&] { ran.fetch_add(1); };
        mta.Wait();
    });
    std::thread empty([] { MainThreadManager::GetMainThreadAction().Wait(); });  // no action: only released
    while (MainThreadManager::WaitingCount() < 3) std::this_thread::yield();

    EXPECT_THROW(manager.Update(), std::runtime_error);
    failing.join();
    fine.join();
    empty.join();
    manager.Update();
    EXPECT_EQ(ran.load(), 2);
}

class ThreadingDelay : public CleanFramework {
protected:
    ThreadingDelay() { mainThread.Awake(); }
    HeadlessEngine engine;
    MainThreadManager mainThread;
};

TEST_F(ThreadingDelay, DelayedCallsRunExactlyOnceOnTheMainThreadEvenWhenItStalls) {
    constexpr int Delays = 20;
    Ledger ledger(Delays);
    for (int i = 0; i < Delays; ++i)
        TimerInvoker::Delay(0.05f + 0.01f * static_cast<float>(i % 4),
                            [&ledger, i] { ledger.Run(static_cast<size_t>(i)); });

    // The main thread runs no frame for a second: every timer ticks many times on the workers.
    engine.Advance(1.0);
    for (int i = 0; i < Delays; ++i) EXPECT_EQ(ledger.runs[static_cast<size_t>(i)].load(), 0);

    mainThread.Update();
    for (int frame = 0; frame < 10; ++frame) {
        engine.Advance(0.1);
        mainThread.Update();
    }

    EXPECT_EQ(ledger.offMain.load(), 0);
    for (int i = 0; i < Delays; ++i)
        EXPECT_EQ(ledger.runs[static_cast<size_t>(i)].load(), 1) << "delay " << i;
    EXPECT_EQ(Invoker::Get().TimerCount(), 0u);
}

TEST_F(ThreadingDelay, HandlersSubscribeAndUnsubscribeFromManyThreadsWhileTheTimerDelivers) {
    constexpr int Threads = 6;
    constexpr int HandlersPerThread = 50;
    std::atomic<int> calls{0};
    std::vector<std::vector<TimerInvoker::Handler>> handlers(Threads);
    for (auto& list : handlers)
        for (int i = 0; i < HandlersPerThread; ++i) list.emplace_back([&calls] { calls.fetch_add(1); });

    TimerInvoker timer(0.01f, 0);
    std::atomic<int> subscribed{0};
    std::vector<std::thread> workers;
    for (int t = 0; t < Threads; ++t)
        workers.emplace_back([&, t] {
            for (const auto& h : handlers[static_cast<size_t>(t)]) timer.AddOnUpdate(h);
            subscribed.fetch_add(1);
        });
    while (subscribed.load() < Threads) {  // deliveries go on meanwhile
        engine.Advance(0.01);
        mainThread.Update();
    }
    for (std::thread& w : workers) w.join();
    ASSERT_EQ(timer.HandlerCount(), static_cast<size_t>(Threads * HandlersPerThread));

    calls.store(0);
    engine.Advance(0.01);
    mainThread.Update();
    EXPECT_EQ(calls.load(), Threads * HandlersPerThread);

    workers.clear();
    for (int t = 0; t < Threads; ++t)
        workers.emplace_back([&, t] {
            for (const auto& h : handlers[static_cast<size_t>(t)]) timer.RemoveOnUpdate(h);
        });
    for (int i = 0; i < 20; ++i) {
        engine.Advance(0.01);
        mainThread.Update();
    }
    for (std::thread& w : workers) w.join();
    EXPECT_EQ(timer.HandlerCount(), 0u);
}

}  // namespace
}  // namespace framework_test
