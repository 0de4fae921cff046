#include <gtest/gtest.h>

#include <atomic>
#include <filesystem>
#include <mutex>
#include <thread>

#include "platform/engine.h"
#include "platform/invoke_pump.h"
#include "platform/timers.h"
#include "run_process.h"

using namespace platform;

namespace {

EngineSettings Headless(const std::string& dataDir, float frameSeconds = 0.02f) {
    EngineSettings s;
    s.assetsDir = HOLDRACE_TEST_ASSETS;
    s.dataDir = dataDir;
    s.headless = true;
    s.virtualFrameSeconds = frameSeconds;
    return s;
}

// Writes what happens in a frame, in order.
class FrameRecorder : public Behaviour {
public:
    std::vector<std::string>* journal = nullptr;
    void OnFirstFrame() override { Note("first"); }
    void OnPhysicsStep() override { Note("step"); }
    void OnFrame() override { Note("frame"); }
    void Note(const char* what) {
        if (journal)
            journal->push_back(what);
    }
};

}  // namespace

TEST(EngineLoop, FixedStepsFollowTheAccumulatorAndGameTimeAddsUpExactly) {
    testsupport::TempDir data;
    Engine engine(Headless(data.Path(), 0.05f));  // 2.5 steps of 0.02 s per frame
    std::vector<int> stepsPerFrame;
    uint64_t before = 0;
    for (int i = 0; i < 10; ++i) {
        engine.RunFrame();
        stepsPerFrame.push_back(static_cast<int>(engine.GetTime().PhysicsStepCount() - before));
        before = engine.GetTime().PhysicsStepCount();
    }
    EXPECT_EQ(engine.GetTime().PhysicsStepCount(), 25u);
    EXPECT_EQ(stepsPerFrame, (std::vector<int>{2, 3, 2, 3, 2, 3, 2, 3, 2, 3}));
    EXPECT_DOUBLE_EQ(engine.GetTime().GameTime(), 0.5);
    EXPECT_FLOAT_EQ(engine.GetTime().DeltaTime(), 0.05f);
}

TEST(EngineLoop, StallRunsABoundedNumberOfSteps) {
    testsupport::TempDir data;
    EngineSettings s = Headless(data.Path(), 1.0f);  // one frame of a whole second
    s.maxPhysicsStepsPerFrame = 8;
    Engine engine(s);
    engine.RunFrame();
    EXPECT_EQ(engine.GetTime().PhysicsStepCount(), 8u);
    engine.RunFrame();  // the dropped remainder does not come back as extra steps
    EXPECT_EQ(engine.GetTime().PhysicsStepCount(), 16u);
}

TEST(EngineLoop, FrameOrderAndMaxSeconds) {
    testsupport::TempDir data;
    EngineSettings s = Headless(data.Path());
    s.maxSeconds = 0.1;
    Engine engine(s);
    std::vector<std::string> journal;
    auto& o = engine.GetScene().CreateObject("recorder");
    o.AddComponent<FrameRecorder>().journal = &journal;
    EXPECT_EQ(engine.Run(), 0);
    // a behaviour gets steps and frames only after its first frame; each 0.02 s frame runs one step
    // (before the first-frame hooks) and then the frame
    EXPECT_EQ(journal, (std::vector<std::string>{"first", "frame", "step", "frame", "step", "frame", "step",
                                                 "frame", "step", "frame"}));
    EXPECT_DOUBLE_EQ(engine.GetTime().GameTime(), 0.1);
    EXPECT_EQ(engine.GetTime().FrameCount(), 5u);
}

TEST(EngineLoop, TimerTicksDueInAFrameRunOnWorkersBeforeThatFramesMainPass) {
    testsupport::TempDir data;
    Engine engine(Headless(data.Path()));
    InvokePump pump;  // owned by this (main) thread, as the game's dispatch is
    std::atomic<int> ticksOffMain{0};
    std::vector<int> delivered;
    const auto mainThread = std::this_thread::get_id();
    // due at 50 ms and every 30 ms: ticks at 50, 80, 110 ms
    Timer timer = engine.Timers().Create(
        [&] {
            if (std::this_thread::get_id() != mainThread)
                ++ticksOffMain;
            int n = ticksOffMain.load();
            pump.Enqueue([&delivered, n] { delivered.push_back(n); });
        },
        50, 30);
    std::vector<size_t> deliveredAtFrame;
    for (int frame = 1; frame <= 6; ++frame) {  // frames end at 20, 40, … 120 ms
        engine.RunFrame();
        pump.Run();  // the main thread's pass of this frame
        deliveredAtFrame.push_back(delivered.size());
    }
    timer.Dispose();
    EXPECT_EQ(ticksOffMain.load(), 3);
    EXPECT_EQ(delivered, (std::vector<int>{1, 2, 3}));
    // a tick is there in the first frame whose end reaches its due time (50 → 60, 80 → 80, 110 → 120)
    EXPECT_EQ(deliveredAtFrame, (std::vector<size_t>{0, 0, 1, 2, 2, 3}));
}
