// Mesh checks and the generated primitives.
#include <gtest/gtest.h>

#include <cmath>
#include <limits>

#include "platform/log.h"
#include "platform/render.h"
#include "platform/scene.h"

namespace platform {
namespace {

// The smallest valid mesh, with neither normals nor colours. Its winding gives a face normal along
// -Z.
MeshData Triangle() {
    MeshData d;
    d.positions = {{0, 0, 0}, {0, 1, 0}, {1, 0, 0}};
    d.indices = {0, 1, 2};
    return d;
}

// Every case spoils a fresh valid triangle in a single way, and the expected text ties the refusal
// to that fault. With three positions, for example, the highest valid index is 2, so 3 is the
// first one past the end.
TEST(Mesh, RefusesInconsistentData) {
    struct Case {
        const char* name;
        void (*spoil)(MeshData&);
        const char* message;
    } cases[] = {
        {"partial triangle", [](MeshData& d) { d.indices.push_back(0); }, "whole number of triangles"},
        {"index past the end", [](MeshData& d) { d.indices[2] = 3; }, "points past"},
        {"normals short",
         [](MeshData& d) {
             d.normals = {{0, 0, 1}};
         },
         "normals for"},
        {"colours long", [](MeshData& d) { d.colors.assign(4, Color::White()); }, "colours for"},
        {"not a number", [](MeshData& d) { d.positions[1].y = std::numeric_limits<float>::quiet_NaN(); },
         "not a finite number"},
    };
    for (const Case& c : cases) {
        // A new capture for each case keeps earlier messages out of the count; exactly 1 also
        // rules out reporting the same fault twice.
        log::Capture capture;
        MeshData d = Triangle();
        c.spoil(d);
        EXPECT_EQ(Mesh::Create(d, c.name), nullptr) << c.name;
        EXPECT_EQ(capture.CountContaining(c.message), 1) << c.name;
    }
}

// A mesh without normals is held as given (indexed) and flat-shaded where it is drawn.
TEST(Mesh, FlatShadingGivesEveryTriangleItsFaceNormal) {
    MeshData d;
    d.positions = {{0, 0, 0}, {0, 0, 1}, {1, 0, 0}, {0, 1, 0}};
    d.colors = {Color::White(), {1, 0, 0}, {0, 1, 0}, {0, 0, 1}};
    // Both triangles share vertices 0 and 2, yet need different normals there. Flat shading
    // therefore has to split the four vertices into six, three per triangle.
    d.indices = {0, 1, 2, 0, 2, 3};  // a floor facing up and a wall facing +Z
    auto mesh = Mesh::Create(d);
    ASSERT_NE(mesh, nullptr);
    EXPECT_EQ(mesh->Data().positions.size(), 4u);
    EXPECT_TRUE(mesh->Data().normals.empty());
    const MeshData flat = FlatShaded(mesh->Data());
    ASSERT_EQ(flat.normals.size(), 6u);
    ASSERT_EQ(flat.positions.size(), 6u);
    // The edges of the first triangle are (0, 0, 1) and (1, 0, 0), whose cross product is (0, 1,
    // 0). For the second, (1, 0, 0) and (0, 1, 0) give (0, 0, 1).
    EXPECT_EQ(flat.normals[0], Vector3(0, 1, 0));
    EXPECT_EQ(flat.normals[3], Vector3(0, 0, 1));
    // Corner 5 is the last index of the second triangle, original vertex 3, so it must carry that
    // vertex's position and its blue.
    EXPECT_EQ(flat.positions[5], Vector3(0, 1, 0));
    EXPECT_EQ(flat.colors[5], Color(0, 0, 1));
    EXPECT_EQ(flat.indices, (std::vector<uint32_t>{0, 1, 2, 3, 4, 5}));
    EXPECT_EQ(mesh->TriangleCount(), 2u);
    EXPECT_EQ(mesh->BoundsMin(), Vector3(0, 0, 0));
    EXPECT_EQ(mesh->BoundsMax(), Vector3(1, 1, 1));
    // Identity belongs to the mesh, not its contents: equal data still yields a new id.
    EXPECT_NE(Mesh::Create(d)->Id(), mesh->Id());
}

// A renderer being destroyed is never drawn again: its mesh goes at the request, so that a level built
// in the same frame can take its room, while the object itself stays until the end of the frame.
TEST(Mesh, ADestroyedRendererLetsGoOfItsMeshAtOnce) {
    Scene scene;
    SceneObject& level = scene.CreateObject("Level");
    SceneObject& road = scene.CreateObject("Road", &level.GetTransform());
    auto& renderer = road.AddComponent<MeshRenderer>();
    renderer.kind = MeshKind::Custom;
    renderer.mesh = Mesh::Create(Triangle(), "road");
    // A weak pointer watches the mesh without keeping it alive, so it expires exactly when the
    // last renderer lets go.
    std::weak_ptr<const Mesh> held = renderer.mesh;
    SceneObject& other = scene.CreateObject("Other");
    auto& kept = other.AddComponent<MeshRenderer>();
    kept.kind = MeshKind::Custom;
    kept.mesh = held.lock();

    // Destroying the parent has to reach the child's renderer too. Reading that renderer
    // afterwards is valid only until FlushDestroyed removes the objects.
    scene.Destroy(level);
    EXPECT_EQ(renderer.mesh, nullptr);
    EXPECT_TRUE(road.IsDestroyRequested());
    EXPECT_FALSE(held.expired()) << "a mesh another renderer shows stays";
    kept.mesh.reset();
    EXPECT_TRUE(held.expired());
    scene.FlushDestroyed();
    // Level and Road are gone, which leaves Other.
    EXPECT_EQ(scene.ObjectCount(), 1u);
}

// Every primitive fits the unit box and winds its triangles clockwise seen from outside, which the
// renderer's back-face culling relies on.
TEST(Mesh, PrimitivesAreUnitSizedAndFaceOutward) {
    struct Case {
        MeshKind kind;
        // A reference point behind every face. It must not lie in the plane of a face, where the
        // test below would give 0 and count as inward; the plane at y = 0 therefore uses a point
        // one unit beneath it.
        Vector3 inside;
        Vector3 min, max;
    } cases[] = {
        {MeshKind::Box, {0, 0, 0}, {-0.5f, -0.5f, -0.5f}, {0.5f, 0.5f, 0.5f}},
        {MeshKind::Cylinder, {0, 0, 0}, {-0.5f, -0.5f, -0.5f}, {0.5f, 0.5f, 0.5f}},
        {MeshKind::Sphere, {0, 0, 0}, {-0.5f, -0.5f, -0.5f}, {0.5f, 0.5f, 0.5f}},
        {MeshKind::Plane, {0, -1, 0}, {-0.5f, 0, -0.5f}, {0.5f, 0, 0.5f}},
        {MeshKind::Wedge, {0, -0.2f, 0.2f}, {-0.5f, -0.5f, -0.5f}, {0.5f, 0.5f, 0.5f}},
    };
    for (const Case& c : cases) {
        auto mesh = Mesh::Primitive(c.kind);
        ASSERT_NE(mesh, nullptr);
        const MeshData d = FlatShaded(mesh->Data());
        for (int axis = 0; axis < 3; ++axis) {
            auto get = [axis](Vector3 v) { return axis == 0 ? v.x : axis == 1 ? v.y : v.z; };
            EXPECT_NEAR(get(mesh->BoundsMin()), get(c.min), 1e-5f) << mesh->Name();
            EXPECT_NEAR(get(mesh->BoundsMax()), get(c.max), 1e-5f) << mesh->Name();
        }
        int inward = 0;
        for (size_t t = 0; t < d.indices.size(); t += 3) {
            Vector3 a = d.positions[d.indices[t]], b = d.positions[d.indices[t + 1]],
                    cc = d.positions[d.indices[t + 2]];
            Vector3 wound = Vector3::Cross(b - a, cc - a);
            // The vector from the inner point to the triangle's centre has to agree with the wound
            // normal. For the plane it has a y of 0 - (-1) = 1, so an upward normal passes. A
            // triangle without area gives 0 and is counted as well.
            if (Vector3::Dot(wound, (a + b + cc) / 3.0f - c.inside) <= 0)
                ++inward;
            // The stored normal is checked apart from the winding, since culling goes by the
            // winding and shading by the normal.
            if (Vector3::Dot(wound, d.normals[d.indices[t]]) <= 0)
                ++inward;
        }
        EXPECT_EQ(inward, 0) << mesh->Name();
    }
    // Custom stands for a mesh supplied by the caller, so there is no shape to generate.
    EXPECT_EQ(Mesh::Primitive(MeshKind::Custom), nullptr);
}

}  // namespace
}  // namespace platform
