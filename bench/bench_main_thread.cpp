// Main-thread dispatch: MainThreadManager::Call throughput from 1, 2 and 4 producer threads, side by side
// with a lock-free queue doing the same hand-over in the same run, and the heap allocations of the
// blocking form (MainThreadAction::Wait) once its pool is warm. Ends with the ratio of the two hand-overs
// per drain mode and producer count.
#include <benchmark/benchmark.h>
#include <concurrentqueue.h>

#include <unistd.h>
#include <algorithm>
#include <atomic>
#include <barrier>
#include <cstdio>
#include <cstdlib>
#include <functional>
#include <map>
#include <new>
#include <string>
#include <thread>
#include <vector>

#include "GameEngine/Gameplay/BaseInitManager.h"
#include "MainThreadManager.h"
#include "platform/log.h"

namespace {
std::atomic<long long> g_allocations{0};
}

void* operator new(std::size_t size) {
    g_allocations.fetch_add(1, std::memory_order_relaxed);
    if (void* p = std::malloc(size ? size : 1))
        return p;
    throw std::bad_alloc();
}
void* operator new[](std::size_t size) {
    return operator new(size);
}
void operator delete(void* p) noexcept {
    std::free(p);
}
void operator delete[](void* p) noexcept {
    std::free(p);
}
void operator delete(void* p, std::size_t) noexcept {
    std::free(p);
}
void operator delete[](void* p, std::size_t) noexcept {
    std::free(p);
}

namespace {

constexpr int kBatch = 4096;  // actions per iteration, split among the producers
int g_ran = 0;                // main (benchmark) thread only

/// How the main thread meets the producers.
enum class Drain {
    /// It runs what has arrived over and over while the producers queue: the consumer sits right behind
    /// the newest action, the hardest case for a queue whose producers share one atomic step.
    WhileQueuing,
    /// It runs the whole batch once the producers have queued it, as the game's main thread does when a
    /// frame's Update meets what workers queued during the frame.
    EachFrame,
};

/// Producer threads hand over one batch per iteration while the benchmark thread, as the main thread,
/// runs what arrives until the whole batch has run. `produce` queues one action; `drain` runs what has
/// arrived and returns how many ran.
void RunBatches(benchmark::State& state, Drain mode, const std::function<void()>& produce,
                const std::function<int()>& drain) {
    const int producers = static_cast<int>(state.range(0));
    std::atomic<bool> stop{false};
    std::barrier go(producers + 1);
    std::vector<std::thread> threads;
    for (int p = 0; p < producers; ++p) {
        threads.emplace_back([&, p] {
            const int share = kBatch / producers + (p < kBatch % producers ? 1 : 0);
            for (;;) {
                go.arrive_and_wait();
                if (stop.load(std::memory_order_acquire))
                    return;
                for (int i = 0; i < share; ++i) produce();
                if (mode == Drain::EachFrame)
                    go.arrive_and_wait();  // the frame ends
            }
        });
    }
    for (auto _ : state) {
        go.arrive_and_wait();
        if (mode == Drain::EachFrame)
            go.arrive_and_wait();
        int ran = 0;
        while (ran < kBatch) ran += drain();
    }
    stop.store(true, std::memory_order_release);
    go.arrive_and_wait();
    for (std::thread& t : threads) t.join();
    state.SetItemsProcessed(state.iterations() * kBatch);
}

void BM_MainThreadManagerCall(benchmark::State& state, Drain mode) {
    GameEngine::Gameplay::BaseInitManager::ResetStaticState();
    MainThreadManager manager;
    manager.Awake();  // this thread is the main thread
    RunBatches(
        state, mode, [] { MainThreadManager::Call([] { ++g_ran; }); },
        [&manager] {
            g_ran = 0;
            manager.Update();
            return g_ran;
        });
}

void BM_LockFreeQueueBaseline(benchmark::State& state, Drain mode) {
    moodycamel::ConcurrentQueue<std::function<void()>> queue;
    std::vector<std::function<void()>> batch(256);
    RunBatches(
        state, mode, [&queue] { queue.enqueue([] { ++g_ran; }); },
        [&] {
            g_ran = 0;
            size_t n = queue.try_dequeue_bulk(batch.begin(), batch.size());
            for (size_t i = 0; i < n; ++i) batch[i]();
            return g_ran;
        });
}

/// The blocking form from a worker (the benchmark thread) while a main thread runs frames; reports the
/// heap allocations per request after a warm-up that fills the pool.
void BM_MainThreadActionWait(benchmark::State& state) {
    GameEngine::Gameplay::BaseInitManager::ResetStaticState();
    std::atomic<bool> awake{false}, stop{false};
    std::atomic<long long> ran{0};
    std::thread mainThread([&] {
        MainThreadManager manager;
        manager.Awake();
        awake.store(true, std::memory_order_release);
        while (!stop.load(std::memory_order_acquire)) manager.Update();
        manager.Update();
    });
    while (!awake.load(std::memory_order_acquire)) std::this_thread::yield();

    auto request = [&ran] {
        MainThreadAction& mta = MainThreadManager::GetMainThreadAction();
        mta.action = [&ran] { ran.fetch_add(1, std::memory_order_relaxed); };  // one pointer: stored inline
        mta.Wait();
    };
    for (int i = 0; i < 1000; ++i) request();  // warm: pool, waiting list and batch have their capacity

    const long long before = g_allocations.load(std::memory_order_relaxed);
    for (auto _ : state) request();
    const long long allocations = g_allocations.load(std::memory_order_relaxed) - before;

    stop.store(true, std::memory_order_release);
    mainThread.join();
    state.SetItemsProcessed(state.iterations());
    state.counters["allocs_per_wait"] =
        benchmark::Counter(static_cast<double>(allocations) / static_cast<double>(state.iterations()));
}

/// Prints the usual table and then, per drain mode and producer count, how many times slower
/// MainThreadManager::Call is than the lock-free baseline: the ratio of the median real times of their
/// interleaved rounds.
class RatioReporter : public benchmark::ConsoleReporter {
public:
    RatioReporter() : ConsoleReporter(isatty(fileno(stdout)) ? OO_Color : OO_None) {}

    void ReportRuns(const std::vector<Run>& runs) override {
        ConsoleReporter::ReportRuns(runs);
        for (const Run& run : runs) {
            if (run.run_type != Run::RT_Iteration || run.error_occurred)
                continue;
            const std::string& name = run.run_name.function_name;
            for (const char* mode : {WhileQueuing, EachFrame}) {
                const std::string key = std::string(mode) + ", " + run.run_name.args;
                if (name == std::string(CallName) + mode)
                    call_[key].push_back(run.GetAdjustedRealTime());
                else if (name == std::string(BaselineName) + mode)
                    baseline_[key].push_back(run.GetAdjustedRealTime());
            }
        }
    }

    void Finalize() override {
        ConsoleReporter::Finalize();
        for (auto& [key, times] : call_) {
            auto baseline = baseline_.find(key);
            if (baseline == baseline_.end())
                continue;
            std::printf(
                "MainThreadManager::Call / lock-free baseline,%s: %.2fx (medians of %zu and %zu rounds)\n",
                key.c_str(), Median(times) / Median(baseline->second), times.size(), baseline->second.size());
        }
        std::fflush(stdout);
    }

    static constexpr const char* CallName = "MainThreadManager::Call";
    static constexpr const char* BaselineName = "LockFreeQueue (baseline)";
    static constexpr const char* WhileQueuing = " drained while queuing";
    static constexpr const char* EachFrame = " drained each frame";

private:
    static double Median(std::vector<double> values) {
        std::sort(values.begin(), values.end());
        const size_t n = values.size();
        return n % 2 ? values[n / 2] : 0.5 * (values[n / 2 - 1] + values[n / 2]);
    }

    std::map<std::string, std::vector<double>> call_, baseline_;
};

}  // namespace

int main(int argc, char** argv) {
    platform::log::SetConsoleLevel(platform::LogLevel::Error);
    // Interleaved rounds, so each producer count and drain mode shows the two hand-overs on neighbouring
    // lines and a load that changes during the run weighs on both alike.
    constexpr int Rounds = 3;
    for (int round = 0; round < Rounds; ++round) {
        for (auto [mode, modeName] : {std::pair{Drain::WhileQueuing, RatioReporter::WhileQueuing},
                                      std::pair{Drain::EachFrame, RatioReporter::EachFrame}}) {
            for (int producers : {1, 2, 4}) {
                benchmark::RegisterBenchmark((std::string(RatioReporter::CallName) + modeName).c_str(),
                                             BM_MainThreadManagerCall, mode)
                    ->Arg(producers)
                    ->ArgName("producers")
                    ->UseRealTime()
                    ->Unit(benchmark::kMicrosecond);
                benchmark::RegisterBenchmark((std::string(RatioReporter::BaselineName) + modeName).c_str(),
                                             BM_LockFreeQueueBaseline, mode)
                    ->Arg(producers)
                    ->ArgName("producers")
                    ->UseRealTime()
                    ->Unit(benchmark::kMicrosecond);
            }
        }
    }
    benchmark::RegisterBenchmark("MainThreadAction::Wait (warm pool)", BM_MainThreadActionWait)
        ->UseRealTime();
    benchmark::Initialize(&argc, argv);
    if (benchmark::ReportUnrecognizedArguments(argc, argv))
        return 1;
    RatioReporter reporter;
    benchmark::RunSpecifiedBenchmarks(&reporter);
    benchmark::Shutdown();
    return 0;
}
