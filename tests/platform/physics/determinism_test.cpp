// A crowded scene gives the same events, in the same order, whatever the state of the heap it was built
// in: the world orders its work by the order things joined it, never by where they sit in memory.
#include <cstdio>
#include <cstdlib>
#include <memory>

#include "physics_support.h"

namespace physics_test {
namespace {

/// Writes every hook as one line: step, receiver, hook, other side, and for contacts the points.
struct StreamRecorder : Behaviour {
    std::vector<std::string>* stream = nullptr;
    const int* step = nullptr;

    void Line(const char* hook, const std::string& other, const std::string& detail = {}) {
        stream->push_back(std::to_string(*step) + " " + Object().Name() + " " + hook + " " + other + detail);
    }
    void OnZoneEnter(Collider& other) override { Line("enter", other.Object().Name()); }
    void OnZoneStay(Collider& other) override { Line("stay", other.Object().Name()); }
    void OnZoneExit(Collider& other) override { Line("exit", other.Object().Name()); }
    void OnContact(const Contact& c) override { Line("begin", c.OtherObject().Name(), Points(c)); }
    void OnContactStay(const Contact& c) override { Line("touch", c.OtherObject().Name(), Points(c)); }
    static std::string Points(const Contact& c) {
        std::string s = " n=" + std::to_string(c.points.size());
        char buffer[96];
        for (const ContactPoint& p : c.points) {
            // Hexadecimal floats: the comparison is exact to the last bit.
            std::snprintf(buffer, sizeof buffer, " (%a %a %a)", static_cast<double>(p.point.x),
                          static_cast<double>(p.point.y), static_cast<double>(p.point.z));
            s += buffer;
        }
        return s;
    }
};

/// Scatters the heap: blocks of many sizes, some kept and some freed in a shuffled order, so that
/// whatever is allocated next lands in places (and in an address order) unlike a fresh heap's.
struct HeapNoise {
    std::vector<std::unique_ptr<char[]>> kept;
    uint32_t state;

    explicit HeapNoise(uint32_t seed) : state(seed) {}
    uint32_t Next() {
        state = state * 1664525u + 1013904223u;
        return state >> 8;
    }
    void Stir() {
        std::vector<std::unique_ptr<char[]>> blocks;
        // Sizes of the small blocks the library and the scene allocate (nodes, proxies, shapes, entries).
        static constexpr size_t Sizes[] = {24, 40, 56, 72, 80, 88, 104, 120, 152, 200, 264, 400};
        int n = 32 + static_cast<int>(Next() % 64);
        for (int i = 0; i < n; ++i)
            blocks.push_back(std::make_unique<char[]>(Sizes[Next() % std::size(Sizes)]));
        for (size_t i = blocks.size(); i > 1; --i) std::swap(blocks[i - 1], blocks[Next() % i]);
        for (auto& b : blocks)
            if (Next() % 3 == 0)
                kept.push_back(std::move(b));
        // the rest are freed here, in shuffled order, leaving holes of mixed sizes
    }
};

/// Twenty-four cars packed into a walled yard, all steering for its middle at different throttles: they
/// pile into each other, scrape the walls and cross zones, so many pairs begin and end in the same step.
std::vector<std::string> CrowdedRun(HeapNoise* noise) {
    std::vector<std::string> stream;
    int step = 0;
    auto stir = [&] {
        if (noise)
            noise->Stir();
    };
    auto w = std::make_unique<World>();
    auto listen = [&](SceneObject& o) {
        auto& r = o.AddComponent<StreamRecorder>();
        r.stream = &stream;
        r.step = &step;
    };

    stir();
    SceneObject& ground = w->Object("Ground", {0, -0.5f, 0});
    w->Box(ground, {80, 1, 80});
    const Vector3 walls[] = {{0, 1, 22}, {0, 1, -22}, {22, 1, 0}, {-22, 1, 0}};
    for (int i = 0; i < 4; ++i) {
        stir();
        SceneObject& wall = w->Object("Wall" + std::to_string(i), walls[i]);
        w->Box(wall, i < 2 ? Vector3{44, 2, 1} : Vector3{1, 2, 44});
    }
    for (int i = 0; i < 5; ++i) {
        stir();
        SceneObject& zone = w->Object("Zone" + std::to_string(i), {-12.0f + 6.0f * i, 1, 0}, 12);
        w->Box(zone, {3, 2, 30}, true);
        listen(zone);
    }
    std::vector<VehicleController*> cars;
    for (int i = 0; i < 24; ++i) {
        stir();
        float x = -10.0f + 4.0f * static_cast<float>(i % 6);
        float z = -12.0f + 7.0f * static_cast<float>(i / 6);
        VehicleController& car = Car(*w, "Car" + std::to_string(i), {x, 1, z}, i == 0 ? 9 : 8);
        listen(car.Object());
        cars.push_back(&car);
    }
    SceneObject& sweeper = w->Object("Sweeper", {0, 1, 0}, 10);
    w->Box(sweeper, {30, 1, 1});

    for (step = 0; step < 600; ++step) {
        for (size_t i = 0; i < cars.size(); ++i) {
            float throttle =
                0.4f + 0.6f * static_cast<float>((i * 7 + static_cast<size_t>(step) / 50) % 5) / 4;
            Vector3 aim{std::sin(step * 0.01f + i) * 6, 0, std::cos(step * 0.013f + i) * 6};
            cars[i]->Move(SteerToward(*cars[i], aim), throttle, throttle, 0);
        }
        sweeper.GetTransform().SetRotation(Quaternion::Euler(0, static_cast<float>(step) * 1.5f, 0));
        if (step % 100 == 50)
            stir();  // the heap keeps changing between steps too
        w->physics.Step(Dt);
    }
    char buffer[160];
    for (VehicleController* car : cars) {
        Vector3 p = car->GetTransform().Position();
        std::snprintf(buffer, sizeof buffer, "end %s %a %a %a", car->Object().Name().c_str(),
                      static_cast<double>(p.x), static_cast<double>(p.y), static_cast<double>(p.z));
        stream.push_back(buffer);
    }
    return stream;
}

TEST(PhysicsDeterminism, CrowdedSceneGivesTheSameEventsWhateverTheHeapLooksLike) {
    std::vector<std::string> plain = CrowdedRun(nullptr);
    size_t contacts = 0;
    for (const std::string& line : plain)
        if (line.find(" begin Car") != std::string::npos)
            ++contacts;
    ASSERT_GT(contacts, 50u) << "the cars must actually pile into each other";

    for (uint32_t seed : {1u, 2u, 3u}) {
        HeapNoise noise(seed);
        std::vector<std::string> stirred = CrowdedRun(&noise);
        ASSERT_EQ(stirred.size(), plain.size()) << "heap seed " << seed;
        for (size_t i = 0; i < plain.size(); ++i)
            ASSERT_EQ(stirred[i], plain[i]) << "first difference at line " << i << ", heap seed " << seed;
    }
}

}  // namespace
}  // namespace physics_test
