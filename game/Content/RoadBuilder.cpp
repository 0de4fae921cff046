#include "Content/RoadBuilder.h"

#include <algorithm>
#include <cmath>

#include "platform/log.h"
#include "platform/physics.h"
#include "platform/render.h"

namespace Content {

using platform::Color;
using platform::Vector3;

namespace {

/// Triangles for a mesh and its collider, in the road object's local space.
struct MeshBuilder {
    std::vector<Vector3> positions;
    std::vector<Color> colors;
    std::vector<uint32_t> indices;

    /// A quad a-b-c-d (in order around it) facing `outward`; winding is fixed to face that way.
    void Quad(Vector3 a, Vector3 b, Vector3 c, Vector3 d, Vector3 outward, Color color = Color::White()) {
        if (Vector3::Dot(Vector3::Cross(b - a, c - a), outward) < 0)
            std::swap(b, d);
        auto base = static_cast<uint32_t>(positions.size());
        positions.insert(positions.end(), {a, b, c, d});
        colors.insert(colors.end(), {color, color, color, color});
        indices.insert(indices.end(), {base, base + 1, base + 2, base, base + 2, base + 3});
    }
    bool Empty() const { return indices.empty(); }
    /// Room for `quads` more quads, so a long road is built without regrowing (and leaving freed
    /// buffers of every size behind).
    void Reserve(size_t quads) {
        positions.reserve(positions.size() + 4 * quads);
        colors.reserve(colors.size() + 4 * quads);
        indices.reserve(indices.size() + 6 * quads);
    }
};

struct Section {
    Vector3 centre, right;  // local space; right is unit and level
};

void AddPiece(platform::SceneObject& parent, const char* name, MeshBuilder& mesh, platform::Material material,
              bool collide) {
    if (mesh.Empty())
        return;
    platform::SceneObject& piece = parent.GetScene().CreateObject(name, &parent.GetTransform());
    piece.SetLayer(parent.Layer());
    // The builder's buffers move on wherever they can: only a collider's positions need a copy of their
    // own, so a long road does not hold its mesh twice while the level is built.
    std::vector<int> triangles;
    if (collide)
        triangles.assign(mesh.indices.begin(), mesh.indices.end());
    platform::MeshData data;
    data.positions = collide ? mesh.positions : std::move(mesh.positions);
    data.colors = std::move(mesh.colors);
    data.indices = std::move(mesh.indices);
    auto& renderer = piece.AddComponent<platform::MeshRenderer>();
    renderer.kind = platform::MeshKind::Custom;
    renderer.mesh = platform::Mesh::Create(std::move(data), parent.Name() + "/" + name);
    renderer.material = material;
    if (collide)
        piece.AddComponent<platform::MeshCollider>().SetMesh(std::move(mesh.positions), std::move(triangles));
}

}  // namespace

bool RoadBuilder::HasBarrierAt(float distance) const {
    if (barrier_.empty() || builtSpacing_ <= 0)
        return false;
    auto n = static_cast<long>(barrier_.size());
    long k = std::lround(distance / builtSpacing_) % n;
    if (k < 0)
        k += n;
    return barrier_[static_cast<size_t>(k)];
}

bool RoadBuilder::SizesAreUsable() const {
    struct Size {
        const char* field;
        float value, least;
        bool leastAllowed;
    };
    const Size sizes[] = {
        {"roadWidth", roadWidth, 0, false},
        {"thickness", thickness, 0, false},
        {"sampleSpacing", sampleSpacing, 0.1f, false},
        {"laneSpacing", laneSpacing, 0, true},
        {"barrierHeight", barrierHeight, 0, true},
        {"barrierWidth", barrierWidth, 0, true},
        {"bendWindow", bendWindow, 0, true},
        {"bendMargin", bendMargin, 0, true},
    };
    for (const Size& size : sizes) {
        // Written so that NaN fails too.
        const bool aboveLeast = size.leastAllowed ? size.value >= size.least : size.value > size.least;
        if (aboveLeast && size.value <= MaxSize)
            continue;
        platform::log::Error(
            "[RoadBuilder::OnCreated] {0}: {1} m must be {2} {3} m and at most {4} m; no road "
            "is built",
            Where(size.field), size.value, size.leastAllowed ? "at least" : "above", size.least, MaxSize);
        return false;
    }
    return true;
}

void RoadBuilder::OnCreated() {
    Route::WaypointCircuit* route = circuit.Get();
    if (!route || !route->IsValid()) {
        platform::log::Error("[RoadBuilder::OnCreated] {0}: '{1}' has no usable circuit; no road is built",
                             Where("circuit"), Object().Name());
        return;
    }
    if (!SizesAreUsable())
        return;
    route->GetRoutePosition(0);  // fills the route length
    const float length = route->Length;
    // Capped before it becomes an int: a long loop over a fine spacing can exceed what an int holds.
    const float wanted = std::ceil(length / sampleSpacing);
    const bool tooMany = !(wanted <= static_cast<float>(MaxSections));
    if (tooMany)
        platform::log::Warning(
            "[RoadBuilder::OnCreated] {0}: the {1} m loop would take {2} cross-sections of {3} m; it is "
            "built with {4}",
            Where("sampleSpacing"), length, wanted, sampleSpacing, MaxSections);
    const int count = std::max(8, tooMany ? MaxSections : static_cast<int>(wanted));
    builtSpacing_ = length / static_cast<float>(count);

    const platform::Transform& self = GetTransform();
    std::vector<Section> sections(static_cast<size_t>(count));
    std::vector<Vector3> headings(static_cast<size_t>(count));
    for (int k = 0; k < count; ++k) {
        Route::RoutePoint p = route->GetRoutePoint(builtSpacing_ * static_cast<float>(k));
        Vector3 forward = self.InverseTransformDirection(p.direction);
        forward.y = 0;
        forward = forward.Normalized();
        if (forward == Vector3::Zero())
            forward = Vector3::Forward();
        headings[static_cast<size_t>(k)] = forward;
        sections[static_cast<size_t>(k)] = {self.InverseTransformPoint(p.position),
                                            Vector3::Cross(Vector3::Up(), forward).Normalized()};
    }

    // Bends: heading change across a window centred on each section, widened by the margin.
    // Neither reaches past the whole loop, which also keeps the walks below bounded.
    auto spanOf = [&](float metres) {
        return static_cast<int>(std::min(std::round(metres / builtSpacing_), static_cast<float>(count)));
    };
    const int half = std::max(1, spanOf(bendWindow * 0.5f));
    const int margin = spanOf(bendMargin);
    std::vector<bool> bend(static_cast<size_t>(count), false);
    auto at = [&](int k) { return static_cast<size_t>(((k % count) + count) % count); };
    for (int k = 0; k < count; ++k)
        bend[at(k)] = Vector3::Angle(headings[at(k - half)], headings[at(k + half)]) > bendAngle;
    barrier_.assign(static_cast<size_t>(count), false);
    for (int k = 0; k < count; ++k) {
        if (!bend[at(k)])
            continue;
        for (int j = -margin; j <= margin; ++j) barrier_[at(k + j)] = true;
    }

    const float w = roadWidth * 0.5f;
    const Vector3 up = Vector3::Up();
    const Color side{0.72f, 0.72f, 0.76f};
    MeshBuilder surface, markings, barriers;
    // Exactly the quads the loop below makes, so no buffer is regrown or left half empty.
    const auto sectionCount = static_cast<size_t>(count);
    size_t barrierQuads = 0;  // per side: top, inner and outer face, and an end where a run starts or stops
    for (int k = 0; k < count; ++k)
        if (barrier_[at(k)])
            barrierQuads += 2 * (3 + (barrier_[at(k - 1)] ? 0 : 1) + (barrier_[at(k + 1)] ? 0 : 1));
    surface.Reserve(4 * sectionCount);
    markings.Reserve(2 * sectionCount + 2 * ((sectionCount + 2) / 3));
    barriers.Reserve(barrierQuads);
    const float lineWidth = 0.3f, lineLift = 0.02f;
    const float laneLine = laneSpacing * 0.5f;  // dividers between the middle lane and its neighbours
    for (int k = 0; k < count; ++k) {
        const Section& a = sections[at(k)];
        const Section& b = sections[at(k + 1)];
        Vector3 aL = a.centre - a.right * w, aR = a.centre + a.right * w;
        Vector3 bL = b.centre - b.right * w, bR = b.centre + b.right * w;
        Vector3 drop = up * -thickness;
        surface.Quad(aL, bL, bR, aR, up);
        surface.Quad(aR, bR, bR + drop, aR + drop, a.right, side);
        surface.Quad(aL, aL + drop, bL + drop, bL, -a.right, side);
        surface.Quad(aL + drop, aR + drop, bR + drop, bL + drop, -up, side);

        // Kerb lines all round; dashed lane dividers (every other section).
        for (float s : {-1.0f, 1.0f}) {
            float inner = w - 0.5f;
            Vector3 a0 = a.centre + a.right * (s * inner) + up * lineLift;
            Vector3 b0 = b.centre + b.right * (s * inner) + up * lineLift;
            markings.Quad(a0, b0, b0 + b.right * (s * lineWidth), a0 + a.right * (s * lineWidth), up);
            if (k % 3 == 0) {
                Vector3 c0 = a.centre + a.right * (s * laneLine) + up * lineLift;
                Vector3 d0 = b.centre + b.right * (s * laneLine) + up * lineLift;
                markings.Quad(c0 - a.right * (lineWidth * 0.5f), d0 - b.right * (lineWidth * 0.5f),
                              d0 + b.right * (lineWidth * 0.5f), c0 + a.right * (lineWidth * 0.5f), up);
            }
        }

        if (!barrier_[at(k)])
            continue;  // the barrier segment from section k to k + 1
        for (float s : {-1.0f, 1.0f}) {
            Vector3 ai = a.centre + a.right * (s * w), bi = b.centre + b.right * (s * w);
            Vector3 ao = ai + a.right * (s * barrierWidth), bo = bi + b.right * (s * barrierWidth);
            Vector3 h = up * barrierHeight;
            Vector3 outward = a.right * s;
            barriers.Quad(ai + h, bi + h, bo + h, ao + h, up);
            barriers.Quad(ai, bi, bi + h, ai + h, -outward);
            barriers.Quad(ao, ao + h, bo + h, bo, outward);
            Vector3 along = (b.centre - a.centre).Normalized();
            if (!barrier_[at(k - 1)])
                barriers.Quad(ai, ai + h, ao + h, ao, -along);
            if (!barrier_[at(k + 1)])
                barriers.Quad(bi, bo, bo + h, bi + h, along);
        }
    }

    platform::SceneObject& self_object = Object();
    AddPiece(self_object, "Surface", surface, platform::Material::Lit(roadColor), true);
    AddPiece(self_object, "Markings", markings, platform::Material::Lit(edgeColor), false);
    AddPiece(self_object, "Barriers", barriers,
             platform::Material::Striped(barrierColor, barrierStripeColor, 1.0f), true);
}

}  // namespace Content
