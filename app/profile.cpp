/*
 * Measures frames and sums them up as one line of JSON. BeginFrame stores the clock and the
 * allocation count, EndFrame adds the differences to fixed-size histograms, and Report reads
 * medians, high percentiles and maxima back out of them. The two frame calls must therefore come
 * in pairs, in that order. Figures that were never measured stay at a negative or zero mark and
 * are left out of the report.
 */
#include "profile.h"

#include <sys/resource.h>

#include <algorithm>
#include <cmath>
#include <nlohmann/json.hpp>

#include "GameEngine/Gameplay/BaseInitManager.h"
#include "GameEngine/Infrastracture/Singletons/SingletonManager.h"
#include "Managers/GameManager.h"
#include "alloc_counter.h"
#include "platform/engine.h"

namespace holdrace {
namespace {

// Taken while the program's statics are set up, before main: the start the first-frame and first-race
// times are measured from.
const std::chrono::steady_clock::time_point g_programStart = std::chrono::steady_clock::now();

double SecondsSinceProgramStart() {
    return std::chrono::duration<double>(std::chrono::steady_clock::now() - g_programStart).count();
}

/// The 0-based rank of percentile `p` among `count` values, as the sorted-list form picks it.
uint64_t RankOf(double p, uint64_t count) {
    // Adding 0.5 rounds to the nearest rank: p = 0.5 of 4 values gives 0.5 * 3 + 0.5 = 2, the
    // third value. `count` must not be 0, or count - 1 would wrap round; both callers return
    // before that.
    const double rank = std::clamp(p, 0.0, 1.0) * static_cast<double>(count - 1) + 0.5;
    return std::min(static_cast<uint64_t>(rank), count - 1);
}

bool RaceHasBegun() {
    // The game manager is asked for only after initialization has finished; until then the answer
    // is simply no.
    if (!GameEngine::Gameplay::BaseInitManager::IsInited())
        return false;
    auto* game = GameEngine::Infrastracture::Singletons::SingletonManager::Get<Managers::GameManager>();
    return game && game->gameState.Get() == GameEngine::Gameplay::State::Start;
}

}  // namespace

void DurationHistogram::Add(double value) {
    int bucket = 0;
    if (value >= Smallest) {  // also false for NaN
        // A value of 0.0002 is one octave above Smallest: log2(2) * 16 = 16 steps, so bucket 17.
        // The limit is applied before the cast, because converting infinity or a huge double to
        // int is undefined.
        const double steps = std::log2(value / Smallest) * StepsPerOctave;
        bucket = 1 + static_cast<int>(std::min(steps, static_cast<double>(Buckets - 2)));
    }
    ++counts_[static_cast<size_t>(bucket)];
    ++count_;
    if (value > max_)
        max_ = value;
}

double DurationHistogram::Percentile(double p) const {
    if (count_ == 0)
        return 0;
    const uint64_t rank = RankOf(p, count_);
    uint64_t below = 0;
    // `below` counts the values up to and including this bucket, so the first bucket that lifts it
    // above `rank` holds the wanted value. With 3 zeros and 5 values of 0.0002, p = 0.5 gives rank
    // 4: bucket 0 reaches 3, bucket 17 reaches 8. Its middle is about 0.000204, which the maximum
    // cuts to 0.0002.
    for (int bucket = 0; bucket < Buckets; ++bucket) {
        below += counts_[static_cast<size_t>(bucket)];
        if (below <= rank)
            continue;
        if (bucket == 0)
            return 0;
        // The geometric middle of [Smallest * 2^((b-1)/16), Smallest * 2^(b/16)), never above the maximum.
        const double middle = Smallest * std::exp2((bucket - 0.5) / StepsPerOctave);
        return std::min(middle, max_);
    }
    return max_;
}

void CountHistogram::Add(int64_t value) {
    // 5,000 is counted in bucket 4,095 while max_ keeps 5,000, so a percentile can be lower than
    // the true value but the maximum cannot. Negative values are counted as 0.
    const int64_t bucket = std::clamp<int64_t>(value, 0, Buckets - 1);
    ++counts_[static_cast<size_t>(bucket)];
    ++count_;
    if (value > max_)
        max_ = value;
}

int64_t CountHistogram::Percentile(double p) const {
    if (count_ == 0)
        return 0;
    const uint64_t rank = RankOf(p, count_);
    uint64_t below = 0;
    for (int bucket = 0; bucket < Buckets; ++bucket) {
        below += counts_[static_cast<size_t>(bucket)];
        if (below > rank)
            return bucket;
    }
    return Buckets - 1;
}

// Wall time in the report runs from this construction, unlike the first-frame and first-race
// times, which run from program start.
Profiler::Profiler(bool enabled) : enabled_(enabled), runStart_(std::chrono::steady_clock::now()) {
    if (enabled_)
        StartCountingAllocations();
}

void Profiler::BeginFrame() {
    if (!enabled_)
        return;
    frameStart_ = std::chrono::steady_clock::now();
    allocAtFrameStart_ = AllocationCount();
}

void Profiler::EndFrame(double idleSeconds) {
    if (!enabled_)
        return;
    // Both readings are taken before any bookkeeping, so the profiler's own work below is not
    // charged to the frame.
    const int64_t allocations = AllocationCount() - allocAtFrameStart_;
    const auto end = std::chrono::steady_clock::now();
    // A frame of 20 ms with idleSeconds = 0.012 is recorded as 20 - 12 = 8 ms.
    frameMs_.Add(std::chrono::duration<double, std::milli>(end - frameStart_).count() - idleSeconds * 1e3);
    // A negative allocation count is no usable figure; Report applies the same test before it
    // prints the allocation keys.
    if (steady_ && allocAtFrameStart_ >= 0)
        steadyAllocations_.Add(allocations);
    // The last number set is counted again on each frame until SetDrawCalls changes it; while it
    // is 0, nothing is recorded.
    if (lastDrawCalls_ > 0)
        drawCalls_.Add(lastDrawCalls_);
    if (firstFrameSeconds_ < 0)
        firstFrameSeconds_ = SecondsSinceProgramStart();
    // The time is tested first, so the game is no longer asked once the first race start has been
    // noted.
    if (firstRaceStartSeconds_ < 0 && RaceHasBegun())
        firstRaceStartSeconds_ = SecondsSinceProgramStart();
}

std::string Profiler::Report(platform::Engine& engine) const {
    double wall = std::chrono::duration<double>(std::chrono::steady_clock::now() - runStart_).count();
    double game = engine.GetTime().GameTime();
    rusage usage{};
    getrusage(RUSAGE_SELF, &usage);
    nlohmann::json j;
    j["profile"] = true;
    j["gameSeconds"] = game;
    j["wallSeconds"] = wall;
    j["speedRatio"] = wall > 0 ? game / wall : 0.0;
    j["frames"] = engine.GetTime().FrameCount();
    j["physicsSteps"] = engine.GetTime().PhysicsStepCount();
    j["frameCpuMsMedian"] = frameMs_.Percentile(0.5);
    j["frameCpuMs99"] = frameMs_.Percentile(0.99);
    j["frameCpuMsMax"] = frameMs_.Max();
    if (AllocationCount() >= 0) {
        j["allocationsPerFrameMedian"] = steadyAllocations_.Percentile(0.5);
        j["allocationsPerFrameMax"] = steadyAllocations_.Max();
        j["steadyFrames"] = steadyAllocations_.Count();
    }
    if (drawCalls_.Count() > 0) {
        j["drawCallsMedian"] = drawCalls_.Percentile(0.5);
        j["drawCallsMax"] = drawCalls_.Max();
    }
    if (firstFrameSeconds_ >= 0)
        j["firstFrameSeconds"] = firstFrameSeconds_;
    if (firstRaceStartSeconds_ >= 0)
        j["firstRaceStartSeconds"] = firstRaceStartSeconds_;
    // Linux gives ru_maxrss in KiB, so 204,800 becomes 200 MiB.
    j["peakResidentMiB"] = static_cast<double>(usage.ru_maxrss) / 1024.0;
    return j.dump();
}

}  // namespace holdrace
