/*
 * Builds the primitive shapes, checks mesh data and wraps it into immutable shared meshes. The
 * generators pass corners to a builder that fixes the winding and stores no normals, so those
 * shapes get their flat normals from FlatShaded when they are uploaded. Mesh::Create is the gate
 * that primitives and custom data both pass: it returns null after logging an error, or a mesh
 * with its bounds and a process-wide id.
 */
#include <array>
#include <atomic>
#include <cmath>

#include "platform/log.h"
#include "platform/render.h"

namespace platform {

namespace {

// Atomic, so meshes created on different threads still get distinct ids.
std::atomic<uint64_t> nextMeshId{1};

/// Collects triangles of a convex shape and winds each one clockwise seen from outside, judged
/// against a point inside the shape, so generators need not care about vertex order.
struct ConvexBuilder {
    // Has to lie strictly inside the shape: for a point in the plane of a face the test in
    // Triangle gives about zero and cannot tell the sides apart.
    Vector3 inside;
    MeshData data;

    void Triangle(Vector3 a, Vector3 b, Vector3 c) {
        Vector3 n = Vector3::Cross(b - a, c - a);
        if (n.SqrMagnitude() < 1e-12f)
            return;  // degenerate (sphere poles)
        Vector3 centroid = (a + b + c) / 3.0f;
        // The normal points towards the inside, so swapping two corners turns the triangle round.
        if (Vector3::Dot(n, centroid - inside) < 0)
            std::swap(b, c);
        // Corners are not shared between triangles; each triangle adds three positions of its own.
        auto base = static_cast<uint32_t>(data.positions.size());
        data.positions.insert(data.positions.end(), {a, b, c});
        data.indices.insert(data.indices.end(), {base, base + 1, base + 2});
    }
    // The corners must go round the edge in either direction, since the quad is split along a to
    // c.
    void Quad(Vector3 a, Vector3 b, Vector3 c, Vector3 d) {
        Triangle(a, b, c);
        Triangle(a, c, d);
    }
};

MeshData Box() {
    ConvexBuilder b{{0, 0, 0}, {}};
    const Vector3 normals[] = {Vector3::Right(), Vector3::Left(),    Vector3::Up(),
                               Vector3::Down(),  Vector3::Forward(), Vector3::Back()};
    for (Vector3 n : normals) {
        // The first edge direction must not be parallel to the normal, or the cross product below
        // would be zero. The top and bottom faces therefore use the X axis, the others the Y axis.
        Vector3 u = std::fabs(n.y) > 0.5f ? Vector3::Right() : Vector3::Up();
        Vector3 v = Vector3::Cross(u, n);
        Vector3 c = n * 0.5f;
        u *= 0.5f;
        v *= 0.5f;
        b.Quad(c - u - v, c - u + v, c + u + v, c + u - v);
    }
    return std::move(b.data);
}

// Radius 0.5 and height 1, centred on the origin. Each segment adds two side triangles and one for
// each cap, so 16 segments make 64 triangles.
MeshData Cylinder(int segments) {
    ConvexBuilder b{{0, 0, 0}, {}};
    Vector3 top{0, 0.5f, 0}, bottom{0, -0.5f, 0};
    for (int i = 0; i < segments; ++i) {
        float a0 = 2 * Pi * static_cast<float>(i) / static_cast<float>(segments);
        float a1 = 2 * Pi * static_cast<float>(i + 1) / static_cast<float>(segments);
        Vector3 p0{0.5f * std::sin(a0), 0, 0.5f * std::cos(a0)};
        Vector3 p1{0.5f * std::sin(a1), 0, 0.5f * std::cos(a1)};
        b.Quad(p0 + bottom, p0 + top, p1 + top, p1 + bottom);
        b.Triangle(top, p0 + top, p1 + top);
        b.Triangle(bottom, p1 + bottom, p0 + bottom);
    }
    return std::move(b.data);
}

// Rings run from pole to pole and segments go round the Y axis. At the poles two corners of a quad
// coincide, and Triangle drops the half that collapses: 16 segments and 8 rings leave 256 - 32 =
// 224 triangles.
MeshData Sphere(int segments, int rings) {
    ConvexBuilder b{{0, 0, 0}, {}};
    auto point = [&](int seg, int ring) {
        float theta = Pi * static_cast<float>(ring) / static_cast<float>(rings);  // from the top
        float phi = 2 * Pi * static_cast<float>(seg) / static_cast<float>(segments);
        return Vector3{0.5f * std::sin(theta) * std::sin(phi), 0.5f * std::cos(theta),
                       0.5f * std::sin(theta) * std::cos(phi)};
    };
    for (int r = 0; r < rings; ++r)
        for (int s = 0; s < segments; ++s)
            b.Quad(point(s, r), point(s + 1, r), point(s + 1, r + 1), point(s, r + 1));
    return std::move(b.data);
}

MeshData Plane() {
    // One-sided, facing +Y: the "inside" point lies below it.
    ConvexBuilder b{{0, -1, 0}, {}};
    b.Quad({-0.5f, 0, -0.5f}, {-0.5f, 0, 0.5f}, {0.5f, 0, 0.5f}, {0.5f, 0, -0.5f});
    return std::move(b.data);
}

MeshData Wedge() {
    // The origin would not do as the inside point, because the slope is the plane y = z and passes
    // through it. This point has y below z and so lies under the slope.
    ConvexBuilder b{{0, -0.2f, 0.2f}, {}};
    const float h = 0.5f;
    Vector3 bl{-h, -h, -h}, br{h, -h, -h}, fl{-h, -h, h}, fr{h, -h, h};  // bottom: back/front, left/right
    Vector3 tl{-h, h, h}, tr{h, h, h};                                   // top edge at +Z
    b.Quad(bl, br, fr, fl);                                              // bottom
    b.Quad(fl, fr, tr, tl);                                              // upright face at +Z
    b.Quad(bl, tl, tr, br);                                              // slope
    b.Triangle(bl, fl, tl);                                              // sides
    b.Triangle(br, fr, tr);
    return std::move(b.data);
}

}  // namespace

// Gives each triangle three vertices of its own with the same normal, so shading does not blend
// across edges. Four positions with six indices become six positions indexed 0 to 5. Normals
// already in `data` are ignored, and its indices must lie within the positions, as Mesh::Create
// requires.
MeshData FlatShaded(const MeshData& data) {
    MeshData flat;
    flat.positions.reserve(data.indices.size());
    flat.normals.reserve(data.indices.size());
    flat.indices.reserve(data.indices.size());
    if (!data.colors.empty())
        flat.colors.reserve(data.indices.size());
    // The bound leaves out an incomplete triangle at the end.
    for (size_t t = 0; t + 2 < data.indices.size(); t += 3) {
        Vector3 a = data.positions[data.indices[t]], b = data.positions[data.indices[t + 1]],
                c = data.positions[data.indices[t + 2]];
        Vector3 n = Vector3::Cross(b - a, c - a).Normalized();
        for (int k = 0; k < 3; ++k) {
            uint32_t i = data.indices[t + k];
            flat.positions.push_back(data.positions[i]);
            flat.normals.push_back(n);
            if (!data.colors.empty())
                flat.colors.push_back(data.colors[i]);
            flat.indices.push_back(static_cast<uint32_t>(flat.indices.size()));
        }
    }
    return flat;
}

std::shared_ptr<const Mesh> Mesh::Create(MeshData data, std::string name) {
    const size_t count = data.positions.size();
    if (data.indices.size() % 3 != 0) {
        log::Error("[Mesh::Create] {0}: {1} indices is not a whole number of triangles", name,
                   data.indices.size());
        return nullptr;
    }
    // The bounds loop below and FlatShaded index the positions without a check of their own, so
    // this has to come first.
    for (uint32_t index : data.indices) {
        if (index >= count) {
            log::Error("[Mesh::Create] {0}: index {1} points past the {2} positions", name, index, count);
            return nullptr;
        }
    }
    if (!data.normals.empty() && data.normals.size() != count) {
        log::Error("[Mesh::Create] {0}: {1} normals for {2} positions", name, data.normals.size(), count);
        return nullptr;
    }
    if (!data.colors.empty() && data.colors.size() != count) {
        log::Error("[Mesh::Create] {0}: {1} colours for {2} positions", name, data.colors.size(), count);
        return nullptr;
    }
    // Covers positions that no triangle uses as well. A NaN or infinity would otherwise spoil the
    // bounds.
    for (const Vector3& p : data.positions) {
        if (!std::isfinite(p.x) || !std::isfinite(p.y) || !std::isfinite(p.z)) {
            log::Error("[Mesh::Create] {0}: a position is not a finite number", name);
            return nullptr;
        }
    }

    auto mesh = std::shared_ptr<Mesh>(new Mesh());
    // The corners of the triangles, which is what is drawn (flat shading draws nothing else either).
    bool first = true;
    // A position that no index refers to does not widen the bounds. Without indices the loop does
    // not run and the bounds keep their initial values.
    for (uint32_t index : data.indices) {
        const Vector3 p = data.positions[index];
        if (first) {
            mesh->min_ = mesh->max_ = p;
            first = false;
            continue;
        }
        mesh->min_ = {std::min(mesh->min_.x, p.x), std::min(mesh->min_.y, p.y), std::min(mesh->min_.z, p.z)};
        mesh->max_ = {std::max(mesh->max_.x, p.x), std::max(mesh->max_.y, p.y), std::max(mesh->max_.z, p.z)};
    }
    // Moved only now, since the checks and the bounds loop still read `data` and the error
    // messages use `name`.
    mesh->data_ = std::move(data);
    mesh->name_ = std::move(name);
    mesh->id_ = nextMeshId.fetch_add(1);
    return mesh;
}

std::shared_ptr<const Mesh> Mesh::Primitive(MeshKind kind) {
    // Built once and shared for the process: immutable, so sharing is safe.
    static const std::array<std::shared_ptr<const Mesh>, 5> primitives = {
        Create(Box(), "Box"), Create(Cylinder(16), "Cylinder"), Create(Sphere(16, 8), "Sphere"),
        Create(Plane(), "Plane"), Create(Wedge(), "Wedge")};
    // The numbers follow the order of the array above, so the two have to change together. Custom
    // has no shared shape and gives null.
    switch (kind) {
        case MeshKind::Box:
            return primitives[0];
        case MeshKind::Cylinder:
            return primitives[1];
        case MeshKind::Sphere:
            return primitives[2];
        case MeshKind::Plane:
            return primitives[3];
        case MeshKind::Wedge:
            return primitives[4];
        case MeshKind::Custom:
            return nullptr;
    }
    return nullptr;
}

// Null for a custom kind with no mesh assigned, so callers have to check.
std::shared_ptr<const Mesh> MeshRenderer::ResolvedMesh() const {
    return kind == MeshKind::Custom ? mesh : Mesh::Primitive(kind);
}

// Gives up this object's share of the mesh at once; the data is freed when no other owner is left.
void MeshRenderer::OnDestroyRequested() {
    // Never drawn again: the renderer skips objects whose destruction is requested.
    mesh.reset();
}

}  // namespace platform
