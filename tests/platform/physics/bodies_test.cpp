// Bodies and colliders following transforms both ways, compound bodies, and collider geometry queries.
#include "physics_support.h"

#include "platform/log.h"

namespace physics_test {
namespace {

// A part moved by its transform (a tween) pushes a crate lying in its way. The part is either a
// kinematic Rigidbody or a plain collider with no body at all.
class TransformDrivenPusher : public ::testing::TestWithParam<bool> {};

TEST_P(TransformDrivenPusher, PushesADynamicBoxAhead) {
    World w;
    SceneObject& floor = w.Object("Floor", {0, -0.5f, 0});
    w.Box(floor, {40, 1, 40});
    SceneObject& pusher = w.Object("Pusher", {-3, 0.6f, 0}, 10);
    w.Box(pusher, {1, 1, 3});
    if (GetParam())
        w.Body(pusher, 1, false, true);
    SceneObject& crate = w.Object("Crate", {0, 0.5f, 0}, 8);
    w.Box(crate, {1, 1, 1});
    w.Body(crate, 5);
    w.Steps(25);  // the crate settles; the pusher has not moved yet
    float start = crate.GetTransform().Position().x;

    for (int i = 1; i <= 150; ++i) {  // 3 m/s for 3 s
        pusher.GetTransform().SetPosition({-3 + 0.06f * static_cast<float>(i), 0.6f, 0});
        w.Steps(1);
    }
    float pusherX = pusher.GetTransform().Position().x;
    float crateX = crate.GetTransform().Position().x;
    EXPECT_NEAR(pusherX, 6.0f, 1e-4f) << "a transform-driven part goes exactly where its transform says";
    EXPECT_GT(crateX - start, 5.0f) << "the crate was pushed along";
    EXPECT_GT(crateX - pusherX, 0.95f) << "and not run through";
}

INSTANTIATE_TEST_SUITE_P(KinematicBodyAndBareCollider, TransformDrivenPusher, ::testing::Bool());

TEST(StaticColliders, PlacingBeforeTheFirstStepIsNotMotion) {
    // A level is built at the origin and moved into place before anything steps: its floor must not
    // launch what stands on it.
    World w;
    SceneObject& level = w.Object("Level");
    SceneObject& floor = w.Object("Floor", {}, 0, &level.GetTransform());
    w.Box(floor, {20, 1, 20});
    SceneObject& crate = w.Object("Crate", {50, 1.0f, 0}, 8);
    w.Box(crate, {1, 1, 1});
    Rigidbody& body = w.Body(crate, 1);
    level.GetTransform().SetPosition({50, 0, 0});
    w.Steps(50);
    EXPECT_NEAR(crate.GetTransform().Position().y, 1.0f, 0.02f);
    EXPECT_LT(body.Velocity().Magnitude(), 0.05f);
}

TEST(StaticColliders, LeaveAsSoonAsTheirObjectIsToBeDestroyed) {
    // A level is replaced within one frame: its road must be out of the world before the next road is
    // built, while bodies keep their colliders until the frame ends.
    World w;
    SceneObject& floor = w.Object("Floor");
    BoxCollider& floorBox = w.Box(floor, {20, 1, 20});
    SceneObject& crate = w.Object("Crate", {0, 3, 0});
    BoxCollider& crateBox = w.Box(crate, {1, 1, 1});
    w.Body(crate, 1, false);
    w.Steps(1);
    RaycastHit hit;
    ASSERT_TRUE(w.physics.Raycast({5, 10, 0}, {0, -1, 0}, 20, hit));

    w.scene.Destroy(floor);
    w.scene.Destroy(crate);
    EXPECT_FALSE(floorBox.InWorld());
    EXPECT_FALSE(w.physics.Raycast({5, 10, 0}, {0, -1, 0}, 20, hit));
    EXPECT_TRUE(crateBox.InWorld());
}

TEST(CompoundBodies, CollidersBelowABodyMoveWithItAndAddUp) {
    World w;
    SceneObject& floor = w.Object("Floor", {0, -0.5f, 0});
    w.Box(floor, {40, 1, 40});
    // A dumbbell: the body's own object has no collider; two child spheres carry it.
    SceneObject& bell = w.Object("Bell", {0, 3, 0}, 8);
    Rigidbody& body = w.Body(bell, 2);
    for (float x : {-1.0f, 1.0f}) {
        SceneObject& end = w.Object(x < 0 ? "Left" : "Right", {}, 8, &bell.GetTransform());
        end.GetTransform().SetLocalPosition({x, 0, 0});
        end.AddComponent<SphereCollider>().radius = 0.5f;
    }
    w.Steps(150);
    EXPECT_NEAR(bell.GetTransform().Position().y, 0.5f, 0.02f);
    EXPECT_NEAR(w.scene.Find("Bell/Left")->GetTransform().Position().x, -1.0f, 0.05f);
    EXPECT_EQ(w.scene.Find("Bell/Right")->GetComponent<SphereCollider>()->AttachedRigidbody(), &body);
    EXPECT_EQ(floor.GetComponent<BoxCollider>()->AttachedRigidbody(), nullptr);

    // Without its body the children are static colliders where they are.
    body.SetEnabled(false);
    w.Steps(1);
    EXPECT_TRUE(w.scene.Find("Bell/Left")->GetComponent<SphereCollider>()->InWorld());
    EXPECT_EQ(w.scene.Find("Bell/Left")->GetComponent<SphereCollider>()->AttachedRigidbody(), nullptr);
}

TEST(CompoundBodies, ReparentingMovesAColliderInAndOutOfABody) {
    World w;
    SceneObject& crate = w.Object("Crate", {0, 5, 0}, 8);
    Rigidbody& body = w.Body(crate, 1, false);
    SceneObject& lid = w.Object("Lid", {3, 5, 0}, 8);
    auto& box = w.Box(lid, {1, 1, 1});
    w.Steps(1);
    EXPECT_EQ(box.AttachedRigidbody(), nullptr);

    lid.GetTransform().SetParent(&crate.GetTransform(), true);
    body.SetVelocity({0, 0, 2});
    w.Steps(50);
    EXPECT_EQ(box.AttachedRigidbody(), &body);
    EXPECT_NEAR(lid.GetTransform().Position().z, 2.0f, 0.05f) << "it rides along with the body";

    lid.GetTransform().SetParent(nullptr, true);
    w.Steps(50);
    EXPECT_NEAR(lid.GetTransform().Position().z, 2.0f, 0.05f) << "static again where it was left";
    EXPECT_GT(crate.GetTransform().Position().z, 3.9f);
    RaycastHit hit;
    ASSERT_TRUE(w.physics.Raycast({3, 10, 2}, {0, -1, 0}, 20, hit));
    EXPECT_EQ(hit.collider, &box);
    EXPECT_EQ(hit.body, nullptr);
}

TEST(ColliderGeometry, WorldCentreAndBoundsFollowTheHierarchy) {
    World w;
    SceneObject& parent = w.Object("Parent", {10, 0, 0});
    parent.GetTransform().SetLocalScale({2, 2, 2});
    parent.GetTransform().SetRotation(Quaternion::Euler(0, 90, 0));
    SceneObject& child = w.Object("Stop", {}, 12, &parent.GetTransform());
    child.GetTransform().SetLocalPosition({0, 1, 0});
    BoxCollider& box = w.Box(child, {1, 2, 4}, true);
    box.center = {0, 0, 1};

    // Local +Z turns to world +X; everything doubles.
    Vector3 c = box.WorldCenter();
    EXPECT_NEAR(c.x, 12.0f, 1e-4f);
    EXPECT_NEAR(c.y, 2.0f, 1e-4f);
    EXPECT_NEAR(c.z, 0.0f, 1e-4f);
    Bounds b = box.WorldBounds();
    EXPECT_NEAR(b.Size().x, 8.0f, 1e-3f);
    EXPECT_NEAR(b.Size().y, 4.0f, 1e-3f);
    EXPECT_NEAR(b.Size().z, 2.0f, 1e-3f);

    // The world agrees: a ray down onto the scaled box meets its top face.
    w.Steps(1);
    RaycastHit hit;
    ASSERT_TRUE(w.physics.Raycast({12, 10, 0}, {0, -1, 0}, 20, hit, AllLayers, QueryTriggers::Collide));
    EXPECT_NEAR(hit.point.y, 4.0f, 1e-3f);
    EXPECT_EQ(hit.collider, &box);
}

TEST(ColliderGeometry, BadShapesAreLoggedAndLeftOut) {
    World w;
    log::Capture capture;
    SceneObject& flat = w.Object("Flat");
    w.Box(flat, {1, 0, 1});
    SceneObject& mesh = w.Object("Mesh");
    mesh.AddComponent<MeshCollider>().SetMesh({{0, 0, 0}, {1, 0, 0}}, {0, 1, 7});
    // Sizes the library cannot hold: a box scaled past 100 km, and more triangles than its mesh tree
    // can number (the triangle index would wrap and the ray walk read past the mesh).
    SceneObject& huge = w.Object("Huge");
    w.Box(huge, {2, 2, 2});
    huge.GetTransform().SetLocalScale({1, 2e5f, 1});
    SceneObject& dense = w.Object("Dense");
    std::vector<int> triangles(3 * ((size_t{1} << 21) + 1));
    for (size_t i = 0; i < triangles.size(); ++i) triangles[i] = static_cast<int>(i % 3);
    dense.AddComponent<MeshCollider>().SetMesh({{0, 0, 0}, {1, 0, 0}, {0, 0, 1}}, std::move(triangles));
    w.Steps(3);
    for (SceneObject* o : {&flat, &mesh, &huge, &dense}) {
        SCOPED_TRACE(o->Name());
        EXPECT_FALSE(o->GetComponent<Collider>()->InWorld());
        EXPECT_EQ(capture.CountContaining("'" + o->Name() + "'"), 1) << "logged once, not every step";
    }
    RaycastHit hit;
    EXPECT_FALSE(w.physics.Raycast({0.2f, 5, 0.2f}, {0, -1, 0}, 10, hit));

    // Fixing the fields brings them in at the next step.
    flat.GetComponent<BoxCollider>()->size = {1, 1, 1};
    w.Steps(1);
    EXPECT_TRUE(flat.GetComponent<BoxCollider>()->InWorld());
}

TEST(WorldLifetime, AWorldDestroyedFirstLeavesTheComponentsSafe) {
    Scene scene;
    SceneObject& o = scene.CreateObject("Crate");
    o.AddComponent<BoxCollider>();
    Rigidbody& rb = o.AddComponent<Rigidbody>();
    {
        PhysicsWorld world;
        world.Attach(scene);
        world.Step(Dt);
        EXPECT_TRUE(rb.InWorld());
    }
    EXPECT_EQ(scene.Physics(), nullptr);
    EXPECT_FALSE(rb.InWorld());
    rb.SetVelocity({1, 0, 0});
    EXPECT_EQ(rb.Velocity().x, 1.0f);
}

}  // namespace
}  // namespace physics_test
