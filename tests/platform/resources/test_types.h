// Component and record types registered only for the resource tests.
#pragma once

#include <memory>
#include <string>
#include <vector>

#include "platform/registry.h"
#include "platform/resources.h"

namespace resources_test {

enum class TestMode { Calm = 0, Wild = 3 };

struct TestTuning {
    float grip = 1.0f;
    int gears = 5;
};

struct TestShopItem {
    int id = -1;
    std::string name;
    int price = 150;
    platform::TemplateRef car;
};

struct TestSpecialItem : TestShopItem {
    int bonus = 0;
};

struct TestMarker : platform::Component {};

/// Takes every kind of field and records what it saw when OnCreated ran.
struct TestProbe : platform::Behaviour {
    int count = 7;
    float speed = 1.5f;
    double ratio = 0;
    bool flag = false;
    unsigned char small = 0;
    std::string label = "none";
    platform::Vector3 offset;
    platform::Quaternion turn;
    platform::Color tint = platform::Color::White();
    TestMode mode = TestMode::Calm;
    std::vector<int> numbers;
    std::vector<platform::Transform*> points;
    platform::SceneObject* target = nullptr;
    platform::Transform* anchor = nullptr;
    platform::Handle<platform::SceneObject> held;
    platform::Handle<TestProbe> buddy;
    TestMarker* marker = nullptr;
    platform::TemplateRef part;
    std::shared_ptr<TestShopItem> item;
    TestTuning tuning;
    std::vector<TestTuning> tunings;

    int createdCalls = 0;
    int countAtCreate = -1;
    int buddyCountAtCreate = -1;

    void OnCreated() override {
        ++createdCalls;
        countAtCreate = count;
        buddyCountAtCreate = buddy ? buddy->count : -1;
    }
};

struct TestLevel : platform::Behaviour {
    int index = 0;
    int enemyCount = 1;
    std::vector<platform::Transform*> spawnPoints;
};

/// A base with its own registered fields that cannot be built by itself.
struct TestBaseAgent : platform::Behaviour {
    float topSpeed = 60;
    platform::Transform* spawn = nullptr;
    virtual int Lane() const = 0;
};

struct TestRacer : TestBaseAgent {
    int lane = 1;
    int Lane() const override { return lane; }
};

/// Registers the types above.
void RegisterTestTypes(platform::TypeRegistry& types);
/// A new registry of the platform's types and the types above, for the resource tests' stores.
std::shared_ptr<const platform::TypeRegistry> TestTypes();

}  // namespace resources_test
