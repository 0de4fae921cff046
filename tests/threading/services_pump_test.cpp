#include <gtest/gtest.h>

#include <atomic>
#include <latch>
#include <stdexcept>
#include <thread>
#include <vector>

#include "platform/invoke_pump.h"
#include "platform/sync.h"

namespace platform {
namespace {

constexpr int kProducers = 8;
constexpr int kPerProducer = 4000;

/// Producers enqueue numbered actions while the owner runs the pump; each action records its number in
/// its producer's list, which only the owner thread touches.
class ThreadingPumpContention : public ::testing::Test {
protected:
    InvokePump pump;
    std::vector<std::vector<int>> seen = std::vector<std::vector<int>>(kProducers);
    std::atomic<int> offOwner{0};
    int executed = 0;  // owner thread only

    InvokePump::Action Numbered(int producer, int n) {
        return [this, producer, n] {
            if (!pump.IsOwnerThread())
                offOwner.fetch_add(1);
            seen[producer].push_back(n);
            ++executed;
        };
    }

    void ExpectEveryActionOnceInProducerOrder() {
        EXPECT_EQ(offOwner.load(), 0);
        for (int p = 0; p < kProducers; ++p) {
            ASSERT_EQ(seen[p].size(), static_cast<size_t>(kPerProducer)) << "producer " << p;
            for (int n = 0; n < kPerProducer; ++n) ASSERT_EQ(seen[p][n], n) << "producer " << p;
        }
    }
};

// Entries come from blocks that go back to a shared pool once consumed: rounds of new threads, each
// round run to the end before the next, never need more blocks than one round can hold at once (its
// actions, 63 to a block, and a part-used block per thread), however many rounds there are.
TEST(ThreadingPumpPool, ThreadsThatComeAndGoReuseTheBlocks) {
    constexpr int Producers = 4, PerProducer = 500, Rounds = 100;
    InvokePump pump;
    const size_t before = InvokePump::BlocksMade();
    for (int round = 0; round < Rounds; ++round) {
        std::vector<std::thread> producers;
        for (int p = 0; p < Producers; ++p)
            producers.emplace_back([&pump] {
                for (int n = 0; n < PerProducer; ++n) pump.Enqueue([] {});
            });
        size_t ran = 0;
        while (ran < Producers * PerProducer) ran += pump.Run();
        for (std::thread& t : producers) t.join();
    }
    EXPECT_LE(InvokePump::BlocksMade(), before + Producers * PerProducer / 63 + 1 + Producers + 1);
}

TEST_F(ThreadingPumpContention, NoActionIsLostRunTwiceOrRunOffTheOwnerThread) {
    std::latch start(kProducers + 1);
    std::vector<std::thread> producers;
    for (int p = 0; p < kProducers; ++p) {
        producers.emplace_back([&, p] {
            start.arrive_and_wait();
            for (int n = 0; n < kPerProducer; ++n) pump.Enqueue(Numbered(p, n));
        });
    }
    start.arrive_and_wait();
    while (executed < kProducers * kPerProducer) pump.Run();
    for (std::thread& t : producers) t.join();
    EXPECT_EQ(pump.Run(), 0u);
    ExpectEveryActionOnceInProducerOrder();
}

TEST_F(ThreadingPumpContention, ThrowingActionsLoseNothingElse) {
    std::latch start(kProducers + 1);
    std::vector<std::thread> producers;
    for (int p = 0; p < kProducers; ++p) {
        producers.emplace_back([&, p] {
            start.arrive_and_wait();
            for (int n = 0; n < kPerProducer; ++n) {
                pump.Enqueue(Numbered(p, n));
                if (n % 500 == 0)
                    pump.Enqueue([] { throw std::runtime_error("bad action"); });
            }
        });
    }
    start.arrive_and_wait();
    int failures = 0;
    while (executed < kProducers * kPerProducer) {
        try {
            pump.Run();
        } catch (const std::runtime_error&) {
            ++failures;
        }
    }
    for (std::thread& t : producers) t.join();
    EXPECT_EQ(failures, kProducers * (kPerProducer / 500));
    ExpectEveryActionOnceInProducerOrder();
}

// A worker hands work to the owner and blocks until it has run (the blocking main-thread call).
TEST(ThreadingPumpHandOff, BlockedWorkersAreReleasedAfterTheOwnerRunsTheirWork) {
    InvokePump pump;
    constexpr int kWorkers = 4, kRounds = 500;
    std::atomic<int> exited{0}, completed{0};
    std::vector<std::thread> workers;
    for (int w = 0; w < kWorkers; ++w) {
        workers.emplace_back([&] {
            AutoResetEvent ran;
            bool ok = true;
            for (int i = 0; i < kRounds && ok; ++i) {
                int value = 0;
                pump.Enqueue([&] {
                    value = 1;
                    ran.Set();
                });
                ran.Wait();
                ok = value == 1;  // the owner's write is visible once released
            }
            if (ok)
                completed.fetch_add(1);
            exited.fetch_add(1);
        });
    }
    while (exited.load() < kWorkers) pump.Run();
    for (std::thread& t : workers) t.join();
    EXPECT_EQ(completed.load(), kWorkers);
}

TEST(ThreadingAutoResetEvent, EverySetReleasesExactlyOneWaiter) {
    constexpr int kWaiters = 4;
    AutoResetEvent event, ack;
    std::atomic<int> released{0};
    std::vector<std::thread> waiters;
    for (int i = 0; i < kWaiters; ++i) {
        waiters.emplace_back([&] {
            event.Wait();
            released.fetch_add(1);
            ack.Set();
        });
    }
    for (int i = 1; i <= kWaiters; ++i) {
        event.Set();
        ack.Wait();
        EXPECT_EQ(released.load(), i);
    }
    for (std::thread& t : waiters) t.join();
}

TEST(ThreadingAutoResetEvent, PingPongNeverLosesAWakeUp) {
    AutoResetEvent ping, pong;
    constexpr int kRounds = 20000;
    int counter = 0;  // handed back and forth; the events order every access
    std::thread other([&] {
        for (int i = 0; i < kRounds; ++i) {
            ping.Wait();
            ++counter;
            pong.Set();
        }
    });
    for (int i = 0; i < kRounds; ++i) {
        ping.Set();
        pong.Wait();
    }
    other.join();
    EXPECT_EQ(counter, kRounds);
}

}  // namespace
}  // namespace platform
