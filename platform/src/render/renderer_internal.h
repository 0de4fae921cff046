// The renderer's own types, shared by its files: the GL device, programs, instance layouts, the
// per-camera view, and the private parts of the renderer, its targets and its overlay batch.
// Private to platform/src/render.
#pragma once

#include <algorithm>
#include <chrono>
#include <cmath>
#include <functional>
#include <glm/ext/matrix_clip_space.hpp>
#include <glm/glm.hpp>
#include <glm/gtc/matrix_transform.hpp>
#include <glm/gtc/quaternion.hpp>
#include <glm/gtc/type_ptr.hpp>
#include <memory>
#include <unordered_map>
#include <vector>

#include "platform/camera.h"
#include "platform/render.h"
#include "platform/text.h"
#include "platform/window.h"
#include "render/gl.h"
#include "render/gpu_mesh.h"
#include "render/ui_pass.h"

namespace platform {

namespace render_detail {

using Clock = std::chrono::steady_clock;

/// The loaded GL table and whether its context still exists. Render targets keep a reference so
/// that one outliving the renderer frees nothing into a dead context.
struct GlDevice {
    // Whoever makes GL calls through this table must check alive first when the call can come
    // after the renderer has gone, as the destructors of Program, RenderTarget::Impl and
    // Texture::Impl do.
    gl::Functions f;
    bool alive = true;
};

inline glm::vec3 ToGlm(Vector3 v) {
    return {v.x, v.y, v.z};
}
// glm's four-number constructor takes w first while Quaternion is read here as x, y, z, w. The
// identity (0, 0, 0, 1) therefore becomes glm::quat(1, 0, 0, 0); passing the numbers in storage
// order would turn it into a half turn.
inline glm::quat ToGlm(Quaternion q) {
    return glm::quat(q.w, q.x, q.y, q.z);
}

// The rotation applies first and the translation second, so a point turns about its own origin
// before it moves. Scale is left out; callers multiply it on the right, which makes it act before
// both.
inline glm::mat4 PoseMatrix(Vector3 position, Quaternion rotation) {
    return glm::translate(glm::mat4(1.0f), ToGlm(position)) * glm::mat4_cast(ToGlm(rotation));
}

/// A compiled and linked program; deleted with its owner.
class Program {
public:
    Program() = default;
    Program(const Program&) = delete;
    Program& operator=(const Program&) = delete;
    // Nothing is deleted when Build never got as far as creating a program, or when the context is
    // already gone. A program that failed to link still has its id and is deleted here.
    ~Program() {
        if (id_ && device_ && device_->alive)
            device_->f.DeleteProgram(id_);
    }

    // Stores the device before compiling, because Compile and the destructor both reach GL through
    // it. On false the log has the reason and the program must not be used. The fragment shader is
    // not tried when the vertex shader fails.
    bool Build(std::shared_ptr<GlDevice> device, const char* name, const char* vertex, const char* fragment) {
        device_ = std::move(device);
        const gl::Functions& f = device_->f;
        GLuint vs = Compile(GL_VERTEX_SHADER, name, vertex);
        GLuint fs = vs ? Compile(GL_FRAGMENT_SHADER, name, fragment) : 0;
        if (!vs || !fs) {
            // Compile has already deleted the shader that failed, so only a good vertex shader can
            // be left over here.
            if (vs)
                f.DeleteShader(vs);
            return false;
        }
        id_ = f.CreateProgram();
        f.AttachShader(id_, vs);
        f.AttachShader(id_, fs);
        f.LinkProgram(id_);
        // GL only marks an attached shader for deletion, so both stay until the program itself is
        // deleted and need no further handle.
        f.DeleteShader(vs);
        f.DeleteShader(fs);
        GLint ok = 0;
        f.GetProgramiv(id_, GL_LINK_STATUS, &ok);
        if (!ok) {
            char info[2048] = {};
            f.GetProgramInfoLog(id_, sizeof info, nullptr, info);
            log::Error("[Renderer] the {0} shaders do not link: {1}", name, info);
            return false;
        }
        return true;
    }
    void Use() const { device_->f.UseProgram(id_); }
    // Looks the name up on each call. GL gives -1 for a uniform the linker dropped, and setting
    // location -1 is silently ignored. Setting a value still needs Use first, since glUniform
    // writes to the current program.
    GLint Uniform(const char* name) const { return device_->f.GetUniformLocation(id_, name); }

private:
    GLuint Compile(GLenum kind, const char* name, const char* source) {
        const gl::Functions& f = device_->f;
        GLuint shader = f.CreateShader(kind);
        // The preamble goes first so that one source text can serve both GL flavours. The null
        // length array in the next call tells GL that both strings end in a zero byte.
        const char* parts[] = {f.ShaderPreamble(), source};
        f.ShaderSource(shader, 2, parts, nullptr);
        f.CompileShader(shader);
        GLint ok = 0;
        f.GetShaderiv(shader, GL_COMPILE_STATUS, &ok);
        if (!ok) {
            char info[2048] = {};
            f.GetShaderInfoLog(shader, sizeof info, nullptr, info);
            log::Error("[Renderer] the {0} {1} shader does not compile: {2}", name,
                       kind == GL_VERTEX_SHADER ? "vertex" : "fragment", info);
            f.DeleteShader(shader);
            return 0;
        }
        return shader;
    }
    std::shared_ptr<GlDevice> device_;
    GLuint id_ = 0;
};

/// One mesh instance as the mesh and shadow shaders read it (locations 3 to 9).
struct Instance {
    // Uploaded byte for byte, so the order and size of the fields are part of the shader
    // interface. The offsets are 0 for model, 64 for color, 80 for stripe and 96 for params, with
    // a stride of 112 bytes.
    float model[16];
    float color[4];
    float stripe[4];
    float params[4];
};
inline constexpr int InstanceFloats = sizeof(Instance) / sizeof(float);
// 16 + 4 + 4 + 4 floats. A new field or padding stops the build here, as a reminder that the
// attribute setup and the shaders must change too.
static_assert(InstanceFloats == 28);

// The first three floats are the world position and the fourth is the size; ParticleVertex reads
// the two arrays at locations 1 and 2, after the corner at location 0.
struct ParticleInstance {
    float centerSize[4];
    float color[4];
};

// Fourteen floats in the order of TextVertex's locations 0 to 4. An outline of 0 switches the
// outline off in the fragment shader.
struct TextVertexData {
    float position[3];
    float uv[2];
    float color[4];
    float outlineColor[4];
    float outline;
};

inline void Put(float* out, Color c) {
    out[0] = c.r;
    out[1] = c.g;
    out[2] = c.b;
    out[3] = c.a;
}

// Instances that one instanced draw can cover: they share a mesh and a culling mode. The mesh
// pointer owns nothing, so the mesh must live until DrawBatches has read its id.
struct Batch {
    const Mesh* mesh = nullptr;
    bool doubleSided = false;
    std::vector<Instance> instances;
};

/// Everything one camera needs to draw.
struct View {
    // viewProjection has to agree with the camera position and rotation kept beside it: the sky
    // subtracts position from points unprojected with its inverse, and particles take their facing
    // from rotation.
    glm::mat4 view{1.0f}, projection{1.0f}, viewProjection{1.0f};
    Vector3 position;
    Quaternion rotation;
    float fieldOfView = 60;
    int width = 1, height = 1;
    uint32_t cullingMask = 0xFFFFFFFFu;
};

// Layer n is bit n of the mask: layer 3 is seen by mask 8 but not by mask 7. The layer must stay
// within 0 to 31, as a longer shift of a 32-bit value is undefined.
inline bool Visible(const Component& c, uint32_t mask) {
    return (mask >> c.Object().Layer()) & 1u;
}

/// Reads the bound framebuffer's pixels, top row first.
std::vector<unsigned char> ReadPixels(const gl::Functions& f, int width, int height);

}  // namespace render_detail

using namespace render_detail;

struct RenderTarget::Impl {
    std::shared_ptr<GlDevice> device;
    GLuint framebuffer = 0, color = 0, depth = 0;
    // A zero name means the object was never created, so this also cleans up a target that
    // CreateRenderTarget gave up halfway.
    ~Impl() {
        if (!device || !device->alive)
            return;
        const gl::Functions& f = device->f;
        if (framebuffer)
            f.DeleteFramebuffers(1, &framebuffer);
        if (color)
            f.DeleteTextures(1, &color);
        if (depth)
            f.DeleteRenderbuffers(1, &depth);
    }
};

struct Texture::Impl {
    std::shared_ptr<GlDevice> device;
    GLuint texture = 0;
    ~Impl() {
        if (device && device->alive && texture)
            device->f.DeleteTextures(1, &texture);
    }
};

/// Quads for the text shader, in runs that share one texture (nullptr: the font atlas).
struct Overlay2D::Batch {
    struct Run {
        const Texture* texture;
        size_t firstVertex, vertexCount;
    };
    // The vertices of all runs lie in one array, four to a quad and in drawing order, and each run
    // names a range of it.
    std::vector<TextVertexData> vertices;
    std::vector<Run> runs;
    const Font* font = nullptr;
    float solidU = 0.5f, solidV = 0.5f;
    std::vector<Font::Quad> quads;  // layout scratch, kept between frames
    std::vector<float> widths;

    // Empties both lists together, since runs index into vertices, and keeps their capacity for
    // the next frame.
    void Clear() {
        vertices.clear();
        runs.clear();
    }

    // Adds to the last run while the texture stays the same, and otherwise opens a new one. Two
    // atlas quads and then one with picture A give the runs (nullptr, 0, 8) and (A, 8, 4). Going
    // back to the atlas opens a third run, because merging it with the first would change what
    // covers what.
    void Quad(float x0, float y0, float x1, float y1, float u0, float v0, float u1, float v1, Color c,
              const Texture* texture = nullptr) {
        if (runs.empty() || runs.back().texture != texture)
            runs.push_back({texture, vertices.size(), 0});
        auto vertex = [&](float x, float y, float u, float v) {
            // Zeroed first, so z is 0 and there is no outline unless someone sets them.
            TextVertexData d{};
            d.position[0] = x;
            d.position[1] = y;
            d.uv[0] = u;
            d.uv[1] = v;
            Put(d.color, c);
            vertices.push_back(d);
        };
        // The corners go round the rectangle, so a quad's two triangles must be indexed along a
        // diagonal, for example 0, 1, 2 and 0, 2, 3.
        vertex(x0, y0, u0, v0);
        vertex(x1, y0, u1, v0);
        vertex(x1, y1, u1, v1);
        vertex(x0, y1, u0, v1);
        runs.back().vertexCount += 4;
    }
};

struct Renderer::Impl {
    Window* window = nullptr;
    RendererSettings settings;
    std::shared_ptr<GlDevice> device;
    Program mesh, sky, shadow, particle, text;
    // The sky has no vertex attributes, but a core profile still wants a vertex array bound for a
    // draw.
    GLuint emptyVao = 0;
    // Refilled by each DrawBatches and DrawShadows call, so attribute offsets set for an earlier
    // fill mean nothing after the next one.
    GLuint instanceVbo = 0;
    GLuint particleVao = 0, particleCornerVbo = 0, particleVbo = 0;
    GLuint textVao = 0, textVbo = 0, textEbo = 0;
    size_t textQuadCapacity = 0;
    GLuint atlas = 0;
    std::shared_ptr<const Font> font;
    float solidU = 0.5f, solidV = 0.5f;
    // Keyed by Mesh::Id. DrawBatches looks meshes up with at, which throws for one that has not
    // been uploaded.
    std::unordered_map<uint64_t, GpuMesh> meshes;

    struct OverlayEntry {
        OverlayId id;
        int order;
        std::shared_ptr<std::function<void(Overlay2D&)>> draw;  // shared: a frame's walk holds it cheaply
    };
    std::vector<OverlayEntry> overlays;
    OverlayId nextOverlay = 1;

    // Kept from frame to frame, so that a steady scene is drawn without allocating.
    struct Batches {
        std::vector<Batch> list;  // the first `count` are this frame's, in order of first use
        size_t count = 0;
        Batch& For(const Mesh* mesh, bool doubleSided);
        void Clear() {
            // Entries past count are already empty; those in use lose their instances but keep the
            // memory.
            for (size_t i = 0; i < count; ++i) list[i].instances.clear();
            count = 0;
        }
    };
    Batches opaque, transparent;
    // Shared by DrawBatches and DrawShadows. Each clears it and hands it to GL before returning,
    // so its contents must not be relied on across calls.
    std::vector<Instance> instanceScratch;
    std::vector<ParticleInstance> particleScratch;
    std::vector<TextVertexData> labelVertices;
    std::vector<Font::Quad> labelQuads;
    std::vector<float> labelWidths;
    std::vector<Camera*> cameras;
    std::vector<std::shared_ptr<std::function<void(Overlay2D&)>>> overlayWalk;
    Overlay2D::Batch overlayBatch;
    std::unique_ptr<UiPass> uiPass;  // draws `canvas` after the cameras
    const ui::UISystem* canvas = nullptr;

    FrameStats stats;
    Clock::time_point lastPresent{};
    bool presentedOnce = false;

    ~Impl();
    const gl::Functions& F() const { return device->f; }
    bool Init();
    GpuMesh* Upload(const std::shared_ptr<const Mesh>& m);
    void DropUnusedMeshes();
    void RenderView(Scene& scene, const View& view, const Camera* camera);
    void DrawSky(const View& view);
    void DrawBatches(const View& view, Batches& batches, bool transparent);
    void DrawShadows(Scene& scene, const View& view);
    void DrawParticles(Scene& scene, const View& view);
    void DrawLabels(Scene& scene, const View& view);
    void DrawTextVertices(const std::vector<TextVertexData>& vertices, const glm::mat4& viewProjection,
                          const std::vector<Overlay2D::Batch::Run>* runs = nullptr);
    void DrawOverlays();
};

}  // namespace platform
