// Frame figures for `--profile`: one JSON object printed at exit.
#pragma once

#include <array>
#include <chrono>
#include <cstdint>
#include <string>

namespace platform {
class Engine;
}

namespace holdrace {

/// Durations in fixed buckets, for percentiles over runs of any length: from 1e-4 to 1e6 (any unit),
/// the buckets grow by a sixteenth of an octave, so a percentile is within 2.2 % of the exact one.
/// Smaller values (also zero and below) share the first bucket and count as 0; larger ones the last.
/// The exact maximum is kept apart.
class DurationHistogram {
public:
    void Add(double value);
    /// The value below which a fraction `p` (0..1) of the added values lie (the middle of its bucket);
    /// 0 when nothing was added.
    double Percentile(double p) const;
    double Max() const { return max_; }
    uint64_t Count() const { return count_; }

private:
    static constexpr double Smallest = 1e-4;
    static constexpr int StepsPerOctave = 16;
    static constexpr int Buckets = 1 + 34 * StepsPerOctave;  // 2^34 * 1e-4 > 1e6

    std::array<uint64_t, Buckets> counts_{};
    uint64_t count_ = 0;
    double max_ = 0;
};

/// Whole-number counts (allocations, draw calls) with one bucket per value from 0 to 4,095, so their
/// percentiles are exact; larger values share the last bucket. The exact maximum is kept apart.
class CountHistogram {
public:
    void Add(int64_t value);
    /// The value below which a fraction `p` (0..1) of the added values lie, at most 4,095; 0 when
    /// nothing was added.
    int64_t Percentile(double p) const;
    int64_t Max() const { return max_; }
    uint64_t Count() const { return count_; }

private:
    static constexpr int Buckets = 4096;

    std::array<uint64_t, Buckets> counts_{};
    uint64_t count_ = 0;
    int64_t max_ = 0;
};

/// Measures the frames of a `--profile` run in fixed-size summaries, so its memory stays flat however
/// long the run. A profiler made disabled records nothing and costs nothing per frame.
/// BeginFrame/EndFrame bracket Engine::RunFrame; the allocation figure covers only frames marked as
/// steady racing (SetSteady), where the game should not allocate.
class Profiler {
public:
    explicit Profiler(bool enabled);
    bool Enabled() const { return enabled_; }
    void BeginFrame();
    /// `idleSeconds`: time inside the frame spent waiting, not working (left out of the frame time).
    /// The first call also notes the time to the first frame; each call until a race has begun looks
    /// whether one has (the game state is Start), to note the time to the first race start.
    void EndFrame(double idleSeconds = 0);
    /// Frames from now on count toward the steady-racing allocation figures (or stop counting).
    void SetSteady(bool steady) { steady_ = steady; }
    /// Extra figures from the renderer, when there is one.
    void SetDrawCalls(int drawCalls) { lastDrawCalls_ = drawCalls; }
    /// The report: game and wall seconds, their ratio, frames, physics steps, CPU ms per frame (median,
    /// 99th percentile, max), allocations per steady frame (median, max), wall seconds from program start
    /// to the end of the first frame and to the first race start, peak resident memory.
    std::string Report(platform::Engine& engine) const;

private:
    bool enabled_;
    std::chrono::steady_clock::time_point runStart_;
    std::chrono::steady_clock::time_point frameStart_;
    int64_t allocAtFrameStart_ = 0;
    bool steady_ = false;
    int lastDrawCalls_ = 0;
    double firstFrameSeconds_ = -1;      // from program start; -1 until the first frame has run
    double firstRaceStartSeconds_ = -1;  // from program start; -1 until a race has begun
    DurationHistogram frameMs_;
    CountHistogram steadyAllocations_;
    CountHistogram drawCalls_;
};

}  // namespace holdrace
