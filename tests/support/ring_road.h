// A closed flat ring road for the physics tests and the physics bench.
#pragma once

#include <cmath>
#include <vector>

#include "platform/math.h"
#include "platform/physics.h"

namespace testsupport {

/// A closed flat ring road of centre radius `radius` (metres) around the origin, `width` wide, made of
/// `segments` quads.
inline void RingRoad(platform::MeshCollider& mesh, float radius, float width, int segments = 96) {
    std::vector<platform::Vector3> v;
    std::vector<int> t;
    for (int i = 0; i < segments; ++i) {
        float a = 2 * platform::Pi * static_cast<float>(i) / static_cast<float>(segments);
        platform::Vector3 dir{std::sin(a), 0, std::cos(a)};
        v.push_back(dir * (radius - width / 2));
        v.push_back(dir * (radius + width / 2));
    }
    for (int i = 0; i < segments; ++i) {
        int a = 2 * i, b = 2 * ((i + 1) % segments);
        t.insert(t.end(), {a, b, a + 1, a + 1, b, b + 1});
    }
    mesh.SetMesh(std::move(v), std::move(t));
}

}  // namespace testsupport
