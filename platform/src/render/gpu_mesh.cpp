/*
 * Turns a mesh in memory into GL buffers and a vertex array, interleaving position, normal and
 * colour as ten floats per vertex. The result keeps only a weak reference to its mesh, so it does
 * not prolong the mesh's life.
 */
#include "render/gpu_mesh.h"

#include <cstdint>
#include <vector>

namespace platform::render_detail {

GpuMesh UploadMesh(const gl::Functions& f, const std::shared_ptr<const Mesh>& m) {
    // A mesh without normals is kept indexed and flat-shaded only here, for as long as the upload takes.
    const MeshData& given = m->Data();
    MeshData flat;
    if (given.normals.empty())
        flat = FlatShaded(given);
    const MeshData& d = given.normals.empty() ? flat : given;
    std::vector<float> vertices;
    vertices.reserve(d.positions.size() * 10);
    for (size_t i = 0; i < d.positions.size(); ++i) {
        Vector3 p = d.positions[i], n = i < d.normals.size() ? d.normals[i] : Vector3::Up();
        Color c = d.colors.empty() ? Color::White() : d.colors[i];
        vertices.insert(vertices.end(), {p.x, p.y, p.z, n.x, n.y, n.z, c.r, c.g, c.b, c.a});
    }
    GpuMesh g;
    g.source = m;
    g.indexCount = static_cast<GLsizei>(d.indices.size());
    g.triangles = static_cast<int>(m->TriangleCount());
    f.GenVertexArrays(1, &g.vao);
    f.GenBuffers(1, &g.vbo);
    f.GenBuffers(1, &g.ebo);
    f.BindVertexArray(g.vao);
    f.BindBuffer(GL_ARRAY_BUFFER, g.vbo);
    f.BufferData(GL_ARRAY_BUFFER, static_cast<GLsizeiptr>(vertices.size() * sizeof(float)), vertices.data(),
                 GL_STATIC_DRAW);
    const GLsizei stride = 10 * sizeof(float);
    f.EnableVertexAttribArray(0);
    f.VertexAttribPointer(0, 3, GL_FLOAT, GL_FALSE, stride, nullptr);
    f.EnableVertexAttribArray(1);
    f.VertexAttribPointer(1, 3, GL_FLOAT, GL_FALSE, stride, reinterpret_cast<const void*>(3 * sizeof(float)));
    f.EnableVertexAttribArray(2);
    f.VertexAttribPointer(2, 4, GL_FLOAT, GL_FALSE, stride, reinterpret_cast<const void*>(6 * sizeof(float)));
    // The vertex array records this binding, so it must still be bound here; draws then find the
    // indices through it.
    f.BindBuffer(GL_ELEMENT_ARRAY_BUFFER, g.ebo);
    f.BufferData(GL_ELEMENT_ARRAY_BUFFER, static_cast<GLsizeiptr>(d.indices.size() * sizeof(uint32_t)),
                 d.indices.data(), GL_STATIC_DRAW);
    // These advance once per instance instead of once per vertex. No pointers are set for them
    // here, so the drawing code has to supply them before a draw.
    for (GLuint loc = 3; loc <= 9; ++loc) {
        f.EnableVertexAttribArray(loc);
        f.VertexAttribDivisor(loc, 1);
    }
    // Unbound so that later buffer bindings cannot alter this vertex array.
    f.BindVertexArray(0);
    return g;
}

}  // namespace platform::render_detail
