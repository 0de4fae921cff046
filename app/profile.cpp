#include "profile.h"

#include <sys/resource.h>

#include <algorithm>
#include <nlohmann/json.hpp>

#include "alloc_counter.h"
#include "platform/engine.h"

namespace holdrace {
namespace {

template <class T>
double Percentile(std::vector<T> values, double p) {
    if (values.empty())
        return 0;
    std::sort(values.begin(), values.end());
    size_t i = static_cast<size_t>(p * static_cast<double>(values.size() - 1) + 0.5);
    return static_cast<double>(values[std::min(i, values.size() - 1)]);
}

}  // namespace

Profiler::Profiler() : runStart_(std::chrono::steady_clock::now()) {
    // Reserve up front so that recording a frame does not allocate during the measured frames.
    frameMs_.reserve(1 << 20);
    steadyAllocations_.reserve(1 << 20);
    drawCalls_.reserve(1 << 18);
}

void Profiler::BeginFrame() {
    frameStart_ = std::chrono::steady_clock::now();
    allocAtFrameStart_ = AllocationCount();
}

void Profiler::EndFrame(double idleSeconds) {
    int64_t allocations = AllocationCount() - allocAtFrameStart_;
    auto end = std::chrono::steady_clock::now();
    float ms = std::chrono::duration<float, std::milli>(end - frameStart_).count() -
               static_cast<float>(idleSeconds * 1e3);
    if (frameMs_.size() < frameMs_.capacity())
        frameMs_.push_back(ms);
    if (steady_ && allocAtFrameStart_ >= 0 && steadyAllocations_.size() < steadyAllocations_.capacity())
        steadyAllocations_.push_back(static_cast<uint32_t>(allocations));
    if (lastDrawCalls_ > 0 && drawCalls_.size() < drawCalls_.capacity()) {
        hasRenderer_ = true;
        drawCalls_.push_back(static_cast<uint16_t>(std::min(lastDrawCalls_, 65535)));
    }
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
    j["frameCpuMsMedian"] = Percentile(frameMs_, 0.5);
    j["frameCpuMs99"] = Percentile(frameMs_, 0.99);
    if (AllocationCount() >= 0) {
        j["allocationsPerFrameMedian"] = Percentile(steadyAllocations_, 0.5);
        j["allocationsPerFrameMax"] = steadyAllocations_.empty()
                                          ? 0.0
                                          : static_cast<double>(*std::max_element(steadyAllocations_.begin(),
                                                                                  steadyAllocations_.end()));
        j["steadyFrames"] = steadyAllocations_.size();
    }
    if (hasRenderer_) {
        j["drawCallsMedian"] = Percentile(drawCalls_, 0.5);
        j["drawCallsMax"] = static_cast<double>(*std::max_element(drawCalls_.begin(), drawCalls_.end()));
    }
    j["peakResidentMiB"] = static_cast<double>(usage.ru_maxrss) / 1024.0;
    return j.dump();
}

}  // namespace holdrace
