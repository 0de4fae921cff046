// Throughput of the runtime services: the invoke pump under contention, the virtual-clock barrier, the store.
#include <benchmark/benchmark.h>
#include <unistd.h>

#include <atomic>
#include <barrier>
#include <filesystem>
#include <string>
#include <thread>
#include <vector>

#include "platform/clock.h"
#include "platform/invoke_pump.h"
#include "platform/prefs_store.h"
#include "platform/timers.h"

namespace {

using namespace platform;

constexpr int kBatch = 4096;  // actions per iteration, split among the producers

// Producer threads enqueue one batch per iteration while the owner (the benchmark thread) runs the pump
// until the whole batch has run.
void BM_PumpEnqueueAndRun(benchmark::State& state) {
    const int producers = static_cast<int>(state.range(0));
    InvokePump pump;
    int executed = 0;  // owner thread only
    std::atomic<bool> stop{false};
    std::barrier go(producers + 1);
    std::vector<std::thread> threads;
    for (int p = 0; p < producers; ++p) {
        threads.emplace_back([&] {
            for (;;) {
                go.arrive_and_wait();
                if (stop.load())
                    return;
                for (int i = 0; i < kBatch / producers; ++i) pump.Enqueue([&executed] { ++executed; });
            }
        });
    }
    const int perIteration = kBatch / producers * producers;
    for (auto _ : state) {
        executed = 0;
        go.arrive_and_wait();
        while (executed < perIteration) pump.Run();
    }
    stop = true;
    go.arrive_and_wait();
    for (std::thread& t : threads) t.join();
    state.SetItemsProcessed(state.iterations() * perIteration);
}
BENCHMARK(BM_PumpEnqueueAndRun)->Arg(1)->Arg(2)->Arg(4)->UseRealTime();

// The owner queues for itself: the cost of the queue without contention.
void BM_PumpSameThread(benchmark::State& state) {
    InvokePump pump;
    int executed = 0;
    for (auto _ : state) {
        for (int i = 0; i < kBatch; ++i) pump.Enqueue([&executed] { ++executed; });
        pump.Run();
    }
    benchmark::DoNotOptimize(executed);
    state.SetItemsProcessed(state.iterations() * kBatch);
}
BENCHMARK(BM_PumpSameThread);

// One 60 Hz frame of a headless run with `timers` periodic 100 ms timers: the barrier's cost per frame.
void BM_VirtualClockFrame(benchmark::State& state) {
    VirtualClock clock;
    TimerService service(clock);
    std::atomic<int64_t> ticks{0};
    for (int i = 0; i < state.range(0); ++i) service.Create([&ticks] { ticks.fetch_add(1); }, i % 100, 100);
    for (auto _ : state) clock.Advance(16666667);
    state.counters["ticks/frame"] =
        benchmark::Counter(static_cast<double>(ticks.load()) / state.iterations());
}
BENCHMARK(BM_VirtualClockFrame)->Arg(1)->Arg(10)->Arg(100)->UseRealTime();

// One committed, durable write of a changing value.
void BM_PrefsSetInt(benchmark::State& state) {
    const std::filesystem::path dir =
        std::filesystem::temp_directory_path() / ("holdrace-bench-prefs-" + std::to_string(getpid()));
    {
        KeyValueStore store(dir);
        int32_t value = 0;
        for (auto _ : state) benchmark::DoNotOptimize(store.SetInt("Money", ++value));
    }
    std::filesystem::remove_all(dir);
    state.SetItemsProcessed(state.iterations());
}
BENCHMARK(BM_PrefsSetInt)->UseRealTime();

}  // namespace

BENCHMARK_MAIN();
