// Content puts bodies, colliders and vehicles on objects through templates.
#include "physics_support.h"

#include "platform/log.h"
#include "platform/resources.h"
#include "platform_types.h"

namespace physics_test {
namespace {

TEST(PhysicsTemplates, FieldsSetInContentReachTheWorld) {
    World w;
    // Starts listening before the template is parsed, so the last check covers errors logged while
    // parsing, instantiating and stepping alike.
    log::Capture capture;
    ResourceStore store{std::string(HOLDRACE_TEST_ASSETS) + "/Resources", testsupport::PlatformTypes()};
    TemplateRef t = store.ParseTemplate(R"({
        "name": "Kart", "layer": 8,
        "components": [
          {"type": "Rigidbody", "mass": 300, "centerOfMass": [0, -0.2, 0]},
          {"type": "BoxCollider", "size": [1.2, 0.5, 2.0], "center": [0, 0.1, 0]},
          {"type": "VehicleController", "driveType": "RearWheelDrive", "topSpeed": 40, "wheelRadius": 0.25,
           "wheelPositions": [[-0.5, -0.2, 0.7], [0.5, -0.2, 0.7], [-0.5, -0.2, -0.7], [0.5, -0.2, -0.7]]}
        ],
        "children": [
          {"name": "Ground", "components": [
            {"type": "MeshCollider", "vertices": [[-50, -2, -50], [50, -2, -50], [0, -2, 50]], "triangles": [0, 2, 1]},
            {"type": "SphereCollider", "radius": 3, "isTrigger": true}
          ]}
        ]
    })",
                                        "kart.json");
    ASSERT_TRUE(t);
    SceneObject& kart = Instantiate(t, w.scene);
    // The ground mesh sits under the kart in the template; move it out so it is a static collider.
    SceneObject& ground = kart.GetTransform().Find("Ground")->Object();
    ground.GetTransform().SetParent(nullptr, true);
    // The mesh lies at y = -2 while the wheels are mounted at y = -0.2 with a radius of 0.25, so
    // the kart has to drop more than a metre first. 100 steps of 0.02 s give it two seconds to
    // land and settle.
    w.Steps(100);

    auto* car = kart.GetComponent<VehicleController>();
    ASSERT_NE(car, nullptr);
    EXPECT_EQ(car->driveType, DriveType::RearWheelDrive);
    EXPECT_EQ(car->MaxSpeed(), 40.0f);
    EXPECT_EQ(car->GroundedWheelCount(), 4) << "the kart stands on the template's mesh";
    EXPECT_TRUE(ground.GetComponent<SphereCollider>()->isTrigger);
    EXPECT_TRUE(kart.GetComponent<Rigidbody>()->InWorld());
    // Adding the local offset of 0.1 straight to the world height is right only while the kart
    // stands level; a tilt would shorten the vertical part of the offset.
    EXPECT_NEAR(kart.GetComponent<BoxCollider>()->WorldCenter().y, kart.GetTransform().Position().y + 0.1f,
                1e-4f);
    // The streamed text is evaluated only when the check fails, so front() is not reached on an
    // empty list.
    EXPECT_TRUE(capture.Texts(LogLevel::Error).empty()) << capture.Texts(LogLevel::Error).front();
}

}  // namespace
}  // namespace physics_test
