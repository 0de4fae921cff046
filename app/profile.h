// Frame figures for `--profile`: one JSON object printed at exit.
#pragma once

#include <chrono>
#include <cstdint>
#include <string>
#include <vector>

namespace platform {
class Engine;
}

namespace holdrace {

/// Measures every frame of a run. BeginFrame/EndFrame bracket Engine::RunFrame; the allocation figure
/// covers only frames marked as steady racing (SetSteady), where the game should not allocate.
class Profiler {
public:
    Profiler();
    void BeginFrame();
    /// `idleSeconds`: time inside the frame spent waiting, not working (left out of the frame time).
    void EndFrame(double idleSeconds = 0);
    /// Frames from now on count toward the steady-racing allocation figures (or stop counting).
    void SetSteady(bool steady) { steady_ = steady; }
    /// Extra figures from the renderer, when there is one.
    void SetDrawCalls(int drawCalls) { lastDrawCalls_ = drawCalls; }
    /// The report: game and wall seconds, their ratio, frames, physics steps, CPU ms per frame (median,
    /// 99th percentile), allocations per steady frame (median, max), peak resident memory.
    std::string Report(platform::Engine& engine) const;

private:
    std::chrono::steady_clock::time_point runStart_;
    std::chrono::steady_clock::time_point frameStart_;
    int64_t allocAtFrameStart_ = 0;
    bool steady_ = false;
    bool hasRenderer_ = false;
    int lastDrawCalls_ = 0;
    std::vector<float> frameMs_;
    std::vector<uint32_t> steadyAllocations_;
    std::vector<uint16_t> drawCalls_;
};

}  // namespace holdrace
