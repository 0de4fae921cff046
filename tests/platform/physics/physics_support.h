// Small scenes for the physics tests: a bare Scene with its own world, event recorders, roads and cars.
#pragma once

#include <gtest/gtest.h>

#include <cmath>
#include <stdexcept>
#include <string>
#include <vector>

#include "platform/physics.h"
#include "platform/scene.h"
#include "platform/vehicle.h"
#include "ring_road.h"

namespace physics_test {

using namespace platform;
using testsupport::RingRoad;

inline constexpr float Dt = 0.02f;

/// A scene with an attached world. The world is declared first so it outlives the scene's objects.
struct World {
    explicit World(PhysicsSettings settings = {}) : physics(std::move(settings)) { physics.Attach(scene); }

    void Steps(int n) {
        for (int i = 0; i < n; ++i) physics.Step(Dt);
    }
    SceneObject& Object(const std::string& name, Vector3 position = {}, int layer = 0,
                        Transform* parent = nullptr) {
        SceneObject& o = scene.CreateObject(name, parent);
        o.SetLayer(layer);
        o.GetTransform().SetPosition(position);
        return o;
    }
    BoxCollider& Box(SceneObject& o, Vector3 size, bool trigger = false) {
        auto& b = o.AddComponent<BoxCollider>();
        b.size = size;
        b.isTrigger = trigger;
        return b;
    }
    Rigidbody& Body(SceneObject& o, float mass = 1, bool gravity = true, bool kinematic = false) {
        auto& rb = o.AddComponent<Rigidbody>();
        rb.mass = mass;
        rb.useGravity = gravity;
        rb.isKinematic = kinematic;
        return rb;
    }

    PhysicsWorld physics;
    Scene scene;
};

/// Counts every physics hook it receives and remembers the names of the other sides.
struct Recorder : Behaviour {
    int enters = 0, stays = 0, exits = 0, begins = 0, contactStays = 0;
    std::vector<std::string> events;  // "enter Name", "exit Name", "begin Name"
    std::vector<ContactPoint> lastPoints;
    Rigidbody* lastOtherBody = nullptr;
    std::string lastOtherObject;
    bool throwOnEnter = false;

    void OnZoneEnter(Collider& other) override {
        ++enters;
        events.push_back("enter " + other.Object().Name());
        if (throwOnEnter)
            throw std::runtime_error("hook failure on purpose");
    }
    void OnZoneStay(Collider&) override { ++stays; }
    void OnZoneExit(Collider& other) override {
        ++exits;
        events.push_back("exit " + other.Object().Name());
    }
    void OnContact(const Contact& c) override {
        ++begins;
        events.push_back("begin " + c.OtherObject().Name());
        Keep(c);
    }
    void OnContactStay(const Contact& c) override {
        ++contactStays;
        Keep(c);
    }
    void Keep(const Contact& c) {
        lastPoints.assign(c.points.begin(), c.points.end());
        lastOtherBody = c.otherBody;
        lastOtherObject = c.OtherObject().Name();
    }
};

/// A flat quad strip in the XZ plane (both faces collide), `length` metres along +Z from `startZ`.
inline void FlatRoad(MeshCollider& mesh, float startZ, float length, float width, float segment = 10.0f) {
    std::vector<Vector3> v;
    std::vector<int> t;
    int n = std::max(1, static_cast<int>(std::ceil(length / segment)));
    for (int i = 0; i <= n; ++i) {
        float z = startZ + length * static_cast<float>(i) / static_cast<float>(n);
        v.push_back({-width / 2, 0, z});
        v.push_back({width / 2, 0, z});
    }
    for (int i = 0; i < n; ++i) {
        int a = 2 * i;
        t.insert(t.end(), {a, a + 2, a + 1, a + 1, a + 2, a + 3});
    }
    mesh.SetMesh(std::move(v), std::move(t));
}

/// A car as content builds one: chassis box, 1,200 kg body and the default controller.
inline VehicleController& Car(World& w, const std::string& name, Vector3 position, int layer = 9) {
    SceneObject& car = w.Object(name, position, layer);
    w.Box(car, {1.8f, 0.8f, 4.0f});
    w.Body(car, 1200);
    return car.AddComponent<VehicleController>();
}

/// Steering input toward a world point, as the game's driver computes it (0.05 per degree).
inline float SteerToward(const VehicleController& car, Vector3 point) {
    Vector3 local = car.GetTransform().InverseTransformPoint(point);
    float degrees = std::atan2(local.x, local.z) * Rad2Deg;
    return std::clamp(degrees * 0.05f, -1.0f, 1.0f);
}

}  // namespace physics_test
