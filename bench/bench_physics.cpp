// Cars lapping a generated closed road for 10,000 fixed steps: the cost of the whole platform step
// (transform sync, vehicle input, events, write-back) against the library's own step for the same
// bodies, measured in the same run, and the heap allocations per step once the race is under way.
// Usage: bench_physics [cars] (default 5, at most 40). The event count must repeat exactly between runs
// with the same car count: a difference means the step depends on something other than its inputs.
#include <atomic>
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <new>

#include "platform/log.h"
#include "platform/physics.h"
#include "platform/scene.h"
#include "platform/vehicle.h"
#include "ring_road.h"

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

using namespace platform;
using testsupport::RingRoad;

namespace {

constexpr float Dt = 0.02f;
constexpr int StepCount = 10000;
constexpr int WarmUpSteps = 500;
constexpr float Radius = 120.0f;
constexpr float Width = 14.0f;

/// Counts zone events so that delivery has a receiver, as stop areas and the finish line do.
struct ZoneCounter : Behaviour {
    long long events = 0;
    void OnZoneEnter(Collider&) override { ++events; }
    void OnZoneStay(Collider&) override { ++events; }
    void OnZoneExit(Collider&) override { ++events; }
};

struct Racer {
    VehicleController* car;
    float lane;  // offset from the centre line, metres
};

}  // namespace

int main(int argc, char** argv) {
    int carCount = 5;
    if (argc > 1) {
        char* end = nullptr;
        long n = std::strtol(argv[1], &end, 10);
        if (end == argv[1] || *end != '\0' || n < 1 || n > 40) {
            std::fprintf(stderr, "bench_physics: car count '%s' is not a whole number from 1 to 40\n",
                         argv[1]);
            return 2;
        }
        carCount = static_cast<int>(n);
    }
    log::SetConsoleLevel(LogLevel::Warning);
    PhysicsWorld world(
        PhysicsSettings::Load(std::filesystem::path(HOLDRACE_TEST_ASSETS) / "ProjectSettings/physics.json"));
    Scene scene;
    world.Attach(scene);

    SceneObject& road = scene.CreateObject("Road");
    RingRoad(road.AddComponent<MeshCollider>(), Radius, Width, 128);

    // Zones across the road (stop areas, finish) and the deadly volume under the whole track.
    for (int i = 0; i < 6; ++i) {
        float a = 2 * Pi * static_cast<float>(i) / 6.0f + 0.3f;
        SceneObject& zone = scene.CreateObject("Zone" + std::to_string(i));
        zone.SetLayer(12);
        zone.GetTransform().SetPosition({std::sin(a) * Radius, 1.5f, std::cos(a) * Radius});
        zone.GetTransform().SetRotation(Quaternion::Euler(0, a * Rad2Deg, 0));
        auto& box = zone.AddComponent<BoxCollider>();
        box.size = {Width + 4, 3, 4};
        box.isTrigger = true;
        zone.AddComponent<ZoneCounter>();
    }
    SceneObject& deadly = scene.CreateObject("Deadly");
    deadly.SetLayer(12);
    deadly.GetTransform().SetPosition({0, -8, 0});
    auto& deadlyBox = deadly.AddComponent<BoxCollider>();
    deadlyBox.size = {2 * Radius + 40, 2, 2 * Radius + 40};
    deadlyBox.isTrigger = true;

    // A bar swinging up and down beside the road, moved by its transform like a tween moves it.
    SceneObject& bar = scene.CreateObject("Bar");
    bar.SetLayer(10);
    bar.AddComponent<BoxCollider>().size = {1, 1, 6};

    std::vector<Racer> racers;
    const float lanes[] = {-3, 0, 3, 0, 3};
    for (int i = 0; i < carCount; ++i) {
        float a = 2 * Pi * static_cast<float>(i) / static_cast<float>(carCount);
        float lane = lanes[i % 5];
        float r = Radius + lane;
        SceneObject& o = scene.CreateObject("Car" + std::to_string(i));
        o.SetLayer(i == 0 ? 9 : 8);
        o.GetTransform().SetPosition({std::sin(a) * r, 1, std::cos(a) * r});
        // Facing along the ring, clockwise seen from above (angle decreasing).
        o.GetTransform().SetRotation(Quaternion::Euler(0, a * Rad2Deg - 90.0f, 0));
        o.AddComponent<BoxCollider>().size = {1.8f, 0.8f, 4.0f};
        o.AddComponent<Rigidbody>().mass = 1200;
        racers.push_back({&o.AddComponent<VehicleController>(), lane});
    }

    long long allocationsAtWarmUp = 0;
    double platformAtWarmUp = 0, solverAtWarmUp = 0;
    for (int step = 0; step < StepCount; ++step) {
        if (step == WarmUpSteps) {
            allocationsAtWarmUp = g_allocations.load();
            platformAtWarmUp = world.Stats().stepSeconds;
            solverAtWarmUp = world.Stats().solverSeconds;
        }
        // What the game's drivers do in OnPhysicsStep: steer at a point 20 m ahead on the lane.
        for (const Racer& r : racers) {
            const Transform& t = r.car->GetTransform();
            Vector3 p = t.Position();
            float angle = std::atan2(p.x, p.z) - 20.0f / Radius;
            float lr = Radius + r.lane;
            Vector3 local = t.InverseTransformPoint({std::sin(angle) * lr, 0, std::cos(angle) * lr});
            float steer = std::clamp(std::atan2(local.x, local.z) * Rad2Deg * 0.05f, -1.0f, 1.0f);
            r.car->Move(steer, 1, 1, 0);
        }
        float phase = static_cast<float>(step) * Dt;
        bar.GetTransform().SetPosition({0, 2.0f + 1.5f * std::sin(phase * 2.0f), Radius + Width / 2 + 4});
        world.Step(Dt);
    }

    const PhysicsStats& s = world.Stats();
    int measured = StepCount - WarmUpSteps;
    double platformUs = (s.stepSeconds - platformAtWarmUp) / measured * 1e6;
    double solverUs = (s.solverSeconds - solverAtWarmUp) / measured * 1e6;
    double allocationsPerStep = static_cast<double>(g_allocations.load() - allocationsAtWarmUp) / measured;

    float slowest = 1e9f, lowestUp = 1;
    for (const Racer& r : racers) {
        slowest = std::min(slowest, r.car->CurrentSpeed());
        lowestUp = std::min(lowestUp, r.car->GetTransform().Up().y);
    }
    std::printf("%d cars on a %.0f m closed road, %d steps of %.2f s (first %d not timed)\n", carCount,
                2 * Pi * Radius, StepCount, static_cast<double>(Dt), WarmUpSteps);
    std::printf("platform step (sync, vehicles, library step, write-back, events): %8.1f us/step\n",
                platformUs);
    std::printf("library step alone (same bodies, same run):                        %8.1f us/step\n",
                solverUs);
    std::printf("ratio platform / library:                                          %8.3f\n",
                solverUs > 0 ? platformUs / solverUs : 0.0);
    std::printf("heap allocations per step after warm-up:                           %8.3f\n",
                allocationsPerStep);
    std::printf("events delivered: %llu; slowest car now %.1f mph; lowest up-vector y %.3f\n",
                static_cast<unsigned long long>(s.eventsDelivered), static_cast<double>(slowest),
                static_cast<double>(lowestUp));
    return 0;
}
