// The world inside a running engine: the scene's physics conveniences and the loop's step order.
#include "physics_support.h"

#include "platform/engine.h"
#include "platform/log.h"

namespace physics_test {
namespace {

// Drives its car from OnPhysicsStep, as the game's driver does, and records the speed it sees.
struct Throttle : Behaviour {
    VehicleController* car = nullptr;
    float forwardSpeedAtSecondStep = -1;  // m/s
    int steps = 0;
    void OnPhysicsStep() override {
        if (++steps == 2)
            forwardSpeedAtSecondStep = car->ForwardSpeed();
        car->Move(0, 1, 1, 0);
    }
};

class EnginePhysics : public ::testing::Test {
protected:
    void SetUp() override {
        EngineSettings s;
        s.assetsDir = HOLDRACE_TEST_ASSETS;
        s.headless = true;
        engine = std::make_unique<Engine>(s);
    }
    std::unique_ptr<Engine> engine;
};

TEST_F(EnginePhysics, StaticConveniencesReachTheSceneWorld) {
    const Scene& scene = engine->GetScene();
    EXPECT_EQ(Physics::World(scene), &engine->Physics());
    EXPECT_EQ(Physics::NameToLayer(scene, "Player"), 9);
    EXPECT_EQ(Physics::NameToLayer(scene, "Obstacles"), 10);
    EXPECT_FALSE(Physics::GetIgnoreLayerCollision(scene, 9, 10));
    Physics::IgnoreLayerCollision(scene, 9, 10, true);
    EXPECT_TRUE(engine->Physics().GetIgnoreLayerCollision(10, 9));
    Physics::IgnoreLayerCollision(scene, 9, 10, false);
    EXPECT_FALSE(engine->Physics().GetIgnoreLayerCollision(9, 10));
}

TEST_F(EnginePhysics, InputGivenInOnPhysicsStepDrivesInThatSameStep) {
    Scene& scene = engine->GetScene();
    SceneObject& road = scene.CreateObject("Road");
    FlatRoad(road.AddComponent<MeshCollider>(), -20, 200, 16);
    SceneObject& car = scene.CreateObject("Car");
    car.SetLayer(9);
    car.GetTransform().SetPosition({0, 0.62f, 0});  // about its ride height, so it barely drops
    car.AddComponent<BoxCollider>().size = {1.8f, 0.8f, 4.0f};
    car.AddComponent<Rigidbody>().mass = 1200;
    auto& throttle = car.AddComponent<Throttle>();
    throttle.car = &car.AddComponent<VehicleController>();

    engine->RunFrame();  // first frames: behaviours start
    while (throttle.steps < 3) engine->RunFrame();
    // One step of full throttle is about 0.16 m/s; without it the car would not roll at all.
    EXPECT_GT(throttle.forwardSpeedAtSecondStep, 0.1f) << "the first step's input already drove the car";
    engine->RunFrame();
    EXPECT_GT(car.GetTransform().Position().z, 0.0f);
}

TEST(NoEnginePhysics, StaticConveniencesLogAndDoNothing) {
    Scene scene;  // on its own: no engine, no world
    log::Capture capture;
    Physics::IgnoreLayerCollision(scene, 9, 10, true);
    RaycastHit hit;
    EXPECT_FALSE(Physics::Raycast(scene, {}, {0, -1, 0}, 10, hit));
    EXPECT_EQ(Physics::NameToLayer(scene, "Player"), -1);
    EXPECT_EQ(Physics::World(scene), nullptr);
    EXPECT_EQ(capture.CountContaining("the scene has no physics world"), 3);
}

}  // namespace
}  // namespace physics_test
