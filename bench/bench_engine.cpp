// Frames per second of the headless main loop over a scene of many objects with one behaviour each.
#include <benchmark/benchmark.h>

#include <filesystem>

#include "platform/engine.h"
#include "platform/log.h"

using namespace platform;

namespace {

// A behaviour with a little work in each hook, so the loop's own cost is what varies.
class Spinner : public Behaviour {
public:
    float angle = 0;
    void OnPhysicsStep() override { angle += 0.5f; }
    void OnFrame() override { GetTransform().SetLocalRotation(Quaternion::Euler(0, angle, 0)); }
};

void BM_HeadlessFrame(benchmark::State& state) {
    log::SetConsoleLevel(LogLevel::Error);
    EngineSettings s;
    s.assetsDir = HOLDRACE_TEST_ASSETS;
    s.dataDir = std::filesystem::temp_directory_path() / "holdrace-bench-engine";
    std::filesystem::create_directories(s.dataDir);
    s.headless = true;
    Engine engine(s);
    Scene& scene = engine.GetScene();
    const int objects = static_cast<int>(state.range(0));
    for (int i = 0; i < objects; ++i) {
        SceneObject& o = scene.CreateObject("spinner");
        o.GetTransform().SetLocalPosition({static_cast<float>(i % 40), 0, static_cast<float>(i / 40)});
        o.AddComponent<Spinner>();
    }
    engine.RunFrame();  // first-frame hooks
    for (auto _ : state) engine.RunFrame();
    state.counters["frames_per_second"] =
        benchmark::Counter(static_cast<double>(state.iterations()), benchmark::Counter::kIsRate);
    state.counters["objects"] = objects;
}
BENCHMARK(BM_HeadlessFrame)->Arg(1000)->Unit(benchmark::kMicrosecond)->UseRealTime();

}  // namespace

BENCHMARK_MAIN();
