// A mesh on the GPU, as the world passes and the UI pass draw it: one vertex array with positions,
// normals and colours, and the per-instance attributes (3 … 9) switched on for instanced draws.
#pragma once

#include <memory>

#include "platform/render.h"
#include "render/gl.h"

namespace platform::render_detail {

struct GpuMesh {
    std::weak_ptr<const Mesh> source;
    GLuint vao = 0, vbo = 0, ebo = 0;
    GLsizei indexCount = 0;
    int triangles = 0;
};

/// Uploads `mesh`, flat-shaded when it has no normals (see FlatShaded); missing colours read as white.
/// Needs a current context.
GpuMesh UploadMesh(const gl::Functions& f, const std::shared_ptr<const Mesh>& mesh);

}  // namespace platform::render_detail
