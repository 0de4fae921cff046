#include <SDL2/SDL.h>

#include <algorithm>
#include <chrono>
#include <cmath>
#include <glm/ext/matrix_clip_space.hpp>
#include <glm/glm.hpp>
#include <glm/gtc/matrix_transform.hpp>
#include <glm/gtc/quaternion.hpp>
#include <glm/gtc/type_ptr.hpp>
#include <span>
#include <unordered_map>

#include <fmt/format.h>

#include "platform/camera.h"
#include "platform/log.h"
#include "platform/particles.h"
#include "platform/render.h"
#include "platform/text.h"
#include "platform/ui/canvas.h"
#include "platform/window.h"
#include "render/gl.h"
#include "render/png.h"
#include "render/shaders.h"
#include "render/ui_pass.h"

namespace platform {

namespace {

using Clock = std::chrono::steady_clock;

/// The loaded GL table and whether its context still exists. Render targets keep a reference so
/// that one outliving the renderer frees nothing into a dead context.
struct GlDevice {
    gl::Functions f;
    bool alive = true;
};

glm::vec3 ToGlm(Vector3 v) {
    return {v.x, v.y, v.z};
}
glm::quat ToGlm(Quaternion q) {
    return glm::quat(q.w, q.x, q.y, q.z);
}

glm::mat4 PoseMatrix(Vector3 position, Quaternion rotation) {
    return glm::translate(glm::mat4(1.0f), ToGlm(position)) * glm::mat4_cast(ToGlm(rotation));
}

/// A compiled and linked program; deleted with its owner.
class Program {
public:
    Program() = default;
    Program(const Program&) = delete;
    Program& operator=(const Program&) = delete;
    ~Program() {
        if (id_ && device_ && device_->alive)
            device_->f.DeleteProgram(id_);
    }

    bool Build(std::shared_ptr<GlDevice> device, const char* name, const char* vertex, const char* fragment) {
        device_ = std::move(device);
        const gl::Functions& f = device_->f;
        GLuint vs = Compile(GL_VERTEX_SHADER, name, vertex);
        GLuint fs = vs ? Compile(GL_FRAGMENT_SHADER, name, fragment) : 0;
        if (!vs || !fs) {
            if (vs)
                f.DeleteShader(vs);
            return false;
        }
        id_ = f.CreateProgram();
        f.AttachShader(id_, vs);
        f.AttachShader(id_, fs);
        f.LinkProgram(id_);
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
    GLint Uniform(const char* name) const { return device_->f.GetUniformLocation(id_, name); }

private:
    GLuint Compile(GLenum kind, const char* name, const char* source) {
        const gl::Functions& f = device_->f;
        GLuint shader = f.CreateShader(kind);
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
    float model[16];
    float color[4];
    float stripe[4];
    float params[4];
};
constexpr int InstanceFloats = sizeof(Instance) / sizeof(float);
static_assert(InstanceFloats == 28);

struct ParticleInstance {
    float centerSize[4];
    float color[4];
};

struct TextVertexData {
    float position[3];
    float uv[2];
    float color[4];
    float outlineColor[4];
    float outline;
};

void Put(float* out, Color c) {
    out[0] = c.r;
    out[1] = c.g;
    out[2] = c.b;
    out[3] = c.a;
}

struct GpuMesh {
    std::weak_ptr<const Mesh> source;
    GLuint vao = 0, vbo = 0, ebo = 0;
    GLsizei indexCount = 0;
    int triangles = 0;
};

struct Batch {
    const Mesh* mesh = nullptr;
    bool doubleSided = false;
    std::vector<Instance> instances;
};

/// Everything one camera needs to draw.
struct View {
    glm::mat4 view{1.0f}, projection{1.0f}, viewProjection{1.0f};
    Vector3 position;
    Quaternion rotation;
    float fieldOfView = 60;
    int width = 1, height = 1;
    uint32_t cullingMask = 0xFFFFFFFFu;
};

}  // namespace

// --- render targets ------------------------------------------------------------------------------

struct RenderTarget::Impl {
    std::shared_ptr<GlDevice> device;
    GLuint framebuffer = 0, color = 0, depth = 0;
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

RenderTarget::RenderTarget(std::unique_ptr<Impl> impl, int width, int height)
    : impl_(std::move(impl)), width_(width), height_(height) {}
RenderTarget::~RenderTarget() = default;

struct Texture::Impl {
    std::shared_ptr<GlDevice> device;
    GLuint texture = 0;
    ~Impl() {
        if (device && device->alive && texture)
            device->f.DeleteTextures(1, &texture);
    }
};

Texture::Texture(std::unique_ptr<Impl> impl, int width, int height)
    : impl_(std::move(impl)), width_(width), height_(height) {}
Texture::~Texture() = default;

namespace {

/// Reads the bound framebuffer's pixels, top row first.
std::vector<unsigned char> ReadPixels(const gl::Functions& f, int width, int height) {
    std::vector<unsigned char> pixels(static_cast<size_t>(width) * height * 4);
    f.PixelStorei(GL_PACK_ALIGNMENT, 1);
    f.ReadPixels(0, 0, width, height, GL_RGBA, GL_UNSIGNED_BYTE, pixels.data());
    // GL's first row is the bottom one; images start at the top.
    const size_t row = static_cast<size_t>(width) * 4;
    for (int y = 0; y < height / 2; ++y)
        std::swap_ranges(pixels.begin() + static_cast<ptrdiff_t>(y * row),
                         pixels.begin() + static_cast<ptrdiff_t>((y + 1) * row),
                         pixels.begin() + static_cast<ptrdiff_t>((height - 1 - y) * row));
    return pixels;
}

}  // namespace

bool DumpRenderTexture(const RenderTarget& target, const std::string& pngPath) {
    const RenderTarget::Impl& t = target.Internals();
    if (!t.device || !t.device->alive) {
        log::Error("[DumpRenderTexture] the renderer of this render target is gone; {0} not written",
                   pngPath);
        return false;
    }
    const gl::Functions& f = t.device->f;
    GLint previous = 0;
    f.GetIntegerv(GL_FRAMEBUFFER_BINDING, &previous);
    f.BindFramebuffer(GL_FRAMEBUFFER, t.framebuffer);
    std::vector<unsigned char> pixels = ReadPixels(f, target.Width(), target.Height());
    f.BindFramebuffer(GL_FRAMEBUFFER, static_cast<GLuint>(previous));
    return png::Write(pngPath, target.Width(), target.Height(), 4, pixels.data());
}

// --- the overlay ---------------------------------------------------------------------------------

/// Quads for the text shader, in runs that share one texture (nullptr: the font atlas).
struct Overlay2D::Batch {
    struct Run {
        const Texture* texture;
        size_t firstVertex, vertexCount;
    };
    std::vector<TextVertexData> vertices;
    std::vector<Run> runs;
    const Font* font = nullptr;
    float solidU = 0.5f, solidV = 0.5f;
    std::vector<Font::Quad> quads;  // layout scratch, kept between frames
    std::vector<float> widths;

    void Clear() {
        vertices.clear();
        runs.clear();
    }

    void Quad(float x0, float y0, float x1, float y1, float u0, float v0, float u1, float v1, Color c,
              const Texture* texture = nullptr) {
        if (runs.empty() || runs.back().texture != texture)
            runs.push_back({texture, vertices.size(), 0});
        auto vertex = [&](float x, float y, float u, float v) {
            TextVertexData d{};
            d.position[0] = x;
            d.position[1] = y;
            d.uv[0] = u;
            d.uv[1] = v;
            Put(d.color, c);
            vertices.push_back(d);
        };
        vertex(x0, y0, u0, v0);
        vertex(x1, y0, u1, v0);
        vertex(x1, y1, u1, v1);
        vertex(x0, y1, u0, v1);
        runs.back().vertexCount += 4;
    }
};

void Overlay2D::DrawImage(const Texture& texture, float x, float y, float width, float height, Color tint,
                          float u0, float v0, float u1, float v1) {
    batch_->Quad(x, y, x + width, y + height, u0, v0, u1, v1, tint, &texture);
}

void Overlay2D::DrawRect(float x, float y, float width, float height, Color color) {
    batch_->Quad(x, y, x + width, y + height, batch_->solidU, batch_->solidV, batch_->solidU, batch_->solidV,
                 color);
}

void Overlay2D::DrawText(std::string_view text, float x, float y, float pixelHeight, Color color,
                         TextAlign align) {
    if (!batch_->font || pixelHeight <= 0)
        return;
    std::vector<Font::Quad>& quads = batch_->quads;
    std::vector<float>& widths = batch_->widths;
    batch_->font->Layout(text, pixelHeight, quads, &widths);
    for (const Font::Quad& q : quads) {
        float w = q.line < static_cast<int>(widths.size()) ? widths[q.line] : 0;
        float shift = align == TextAlign::Left ? 0 : align == TextAlign::Center ? -w * 0.5f : -w;
        batch_->Quad(x + shift + q.x0, y + q.y0, x + shift + q.x1, y + q.y1, q.u0, q.v0, q.u1, q.v1, color);
    }
}

float Overlay2D::MeasureText(std::string_view text, float pixelHeight) const {
    return batch_->font ? batch_->font->MeasureWidth(text, pixelHeight) : 0.0f;
}

// --- the renderer --------------------------------------------------------------------------------

struct Renderer::Impl {
    Window* window = nullptr;
    RendererSettings settings;
    std::shared_ptr<GlDevice> device;
    Program mesh, sky, shadow, particle, text;
    GLuint emptyVao = 0;
    GLuint instanceVbo = 0;
    GLuint particleVao = 0, particleCornerVbo = 0, particleVbo = 0;
    GLuint textVao = 0, textVbo = 0, textEbo = 0;
    size_t textQuadCapacity = 0;
    GLuint atlas = 0;
    std::shared_ptr<const Font> font;
    float solidU = 0.5f, solidV = 0.5f;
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
            for (size_t i = 0; i < count; ++i) list[i].instances.clear();
            count = 0;
        }
    };
    Batches opaque, transparent;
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

Batch& Renderer::Impl::Batches::For(const Mesh* mesh, bool doubleSided) {
    // a scene has a few dozen meshes at most: a walk over this frame's batches beats a map's upkeep
    for (size_t i = 0; i < count; ++i)
        if (list[i].mesh == mesh)
            return list[i];
    if (count == list.size())
        list.emplace_back();
    Batch& b = list[count++];
    b.mesh = mesh;
    b.doubleSided = doubleSided;
    b.instances.clear();
    return b;
}

Renderer::Impl::~Impl() {
    if (!device)
        return;
    const gl::Functions& f = F();
    for (auto& [id, m] : meshes) {
        f.DeleteVertexArrays(1, &m.vao);
        f.DeleteBuffers(1, &m.vbo);
        f.DeleteBuffers(1, &m.ebo);
    }
    GLuint arrays[] = {emptyVao, particleVao, textVao};
    f.DeleteVertexArrays(3, arrays);
    GLuint buffers[] = {instanceVbo, particleCornerVbo, particleVbo, textVbo, textEbo};
    f.DeleteBuffers(5, buffers);
    if (atlas)
        f.DeleteTextures(1, &atlas);
    // Programs are members and go after this body; they still see a live device until then.
}

bool Renderer::Impl::Init() {
    const gl::Functions& f = F();
    if (!mesh.Build(device, "mesh", shaders::MeshVertex, shaders::MeshFragment) ||
        !sky.Build(device, "sky", shaders::SkyVertex, shaders::SkyFragment) ||
        !shadow.Build(device, "shadow", shaders::ShadowVertex, shaders::ShadowFragment) ||
        !particle.Build(device, "particle", shaders::ParticleVertex, shaders::ParticleFragment) ||
        !text.Build(device, "text", shaders::TextVertex, shaders::TextFragment))
        return false;

    f.GenVertexArrays(1, &emptyVao);
    f.GenBuffers(1, &instanceVbo);

    // Particles: a unit quad of corners plus a per-instance stream.
    f.GenVertexArrays(1, &particleVao);
    f.GenBuffers(1, &particleCornerVbo);
    f.GenBuffers(1, &particleVbo);
    f.BindVertexArray(particleVao);
    const float corners[] = {-0.5f, -0.5f, 0.5f, -0.5f, 0.5f, 0.5f, -0.5f, -0.5f, 0.5f, 0.5f, -0.5f, 0.5f};
    f.BindBuffer(GL_ARRAY_BUFFER, particleCornerVbo);
    f.BufferData(GL_ARRAY_BUFFER, sizeof corners, corners, GL_STATIC_DRAW);
    f.EnableVertexAttribArray(0);
    f.VertexAttribPointer(0, 2, GL_FLOAT, GL_FALSE, 2 * sizeof(float), nullptr);
    f.BindBuffer(GL_ARRAY_BUFFER, particleVbo);
    f.EnableVertexAttribArray(1);
    f.VertexAttribPointer(1, 4, GL_FLOAT, GL_FALSE, sizeof(ParticleInstance), nullptr);
    f.VertexAttribDivisor(1, 1);
    f.EnableVertexAttribArray(2);
    f.VertexAttribPointer(2, 4, GL_FLOAT, GL_FALSE, sizeof(ParticleInstance),
                          reinterpret_cast<const void*>(4 * sizeof(float)));
    f.VertexAttribDivisor(2, 1);

    // Text and overlay quads.
    f.GenVertexArrays(1, &textVao);
    f.GenBuffers(1, &textVbo);
    f.GenBuffers(1, &textEbo);
    f.BindVertexArray(textVao);
    f.BindBuffer(GL_ARRAY_BUFFER, textVbo);
    const GLsizei stride = sizeof(TextVertexData);
    f.EnableVertexAttribArray(0);
    f.VertexAttribPointer(0, 3, GL_FLOAT, GL_FALSE, stride,
                          reinterpret_cast<const void*>(offsetof(TextVertexData, position)));
    f.EnableVertexAttribArray(1);
    f.VertexAttribPointer(1, 2, GL_FLOAT, GL_FALSE, stride,
                          reinterpret_cast<const void*>(offsetof(TextVertexData, uv)));
    f.EnableVertexAttribArray(2);
    f.VertexAttribPointer(2, 4, GL_FLOAT, GL_FALSE, stride,
                          reinterpret_cast<const void*>(offsetof(TextVertexData, color)));
    f.EnableVertexAttribArray(3);
    f.VertexAttribPointer(3, 4, GL_FLOAT, GL_FALSE, stride,
                          reinterpret_cast<const void*>(offsetof(TextVertexData, outlineColor)));
    f.EnableVertexAttribArray(4);
    f.VertexAttribPointer(4, 1, GL_FLOAT, GL_FALSE, stride,
                          reinterpret_cast<const void*>(offsetof(TextVertexData, outline)));
    f.BindBuffer(GL_ELEMENT_ARRAY_BUFFER, textEbo);
    f.BindVertexArray(0);

    // The font atlas; without the font, a tiny solid texture still lets the overlay draw rectangles.
    font = Font::Default();
    f.GenTextures(1, &atlas);
    f.BindTexture(GL_TEXTURE_2D, atlas);
    f.PixelStorei(GL_UNPACK_ALIGNMENT, 1);
    if (font) {
        f.TexImage2D(GL_TEXTURE_2D, 0, GL_R8, font->AtlasWidth(), font->AtlasHeight(), 0, GL_RED,
                     GL_UNSIGNED_BYTE, font->AtlasPixels().data());
        font->SolidTexel(solidU, solidV);
    } else {
        const unsigned char solid[16] = {255, 255, 255, 255, 255, 255, 255, 255,
                                         255, 255, 255, 255, 255, 255, 255, 255};
        f.TexImage2D(GL_TEXTURE_2D, 0, GL_R8, 4, 4, 0, GL_RED, GL_UNSIGNED_BYTE, solid);
    }
    f.TexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MIN_FILTER, GL_LINEAR);
    f.TexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MAG_FILTER, GL_LINEAR);
    f.TexParameteri(GL_TEXTURE_2D, GL_TEXTURE_WRAP_S, GL_CLAMP_TO_EDGE);
    f.TexParameteri(GL_TEXTURE_2D, GL_TEXTURE_WRAP_T, GL_CLAMP_TO_EDGE);

    GLenum error = f.GetError();
    if (error != GL_NO_ERROR) {
        log::Error("[Renderer::Create] GL error {0:#x} while setting up", static_cast<unsigned>(error));
        return false;
    }
    return true;
}

GpuMesh* Renderer::Impl::Upload(const std::shared_ptr<const Mesh>& m) {
    auto it = meshes.find(m->Id());
    if (it != meshes.end())
        return &it->second;
    const gl::Functions& f = F();
    const MeshData& d = m->Data();
    std::vector<float> vertices;
    vertices.reserve(d.positions.size() * 10);
    for (size_t i = 0; i < d.positions.size(); ++i) {
        Vector3 p = d.positions[i], n = d.normals[i];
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
    f.BindBuffer(GL_ELEMENT_ARRAY_BUFFER, g.ebo);
    f.BufferData(GL_ELEMENT_ARRAY_BUFFER, static_cast<GLsizeiptr>(d.indices.size() * sizeof(uint32_t)),
                 d.indices.data(), GL_STATIC_DRAW);
    for (GLuint loc = 3; loc <= 9; ++loc) {
        f.EnableVertexAttribArray(loc);
        f.VertexAttribDivisor(loc, 1);
    }
    f.BindVertexArray(0);
    return &meshes.emplace(m->Id(), g).first->second;
}

void Renderer::Impl::DropUnusedMeshes() {
    const gl::Functions& f = F();
    for (auto it = meshes.begin(); it != meshes.end();) {
        if (it->second.source.expired()) {
            f.DeleteVertexArrays(1, &it->second.vao);
            f.DeleteBuffers(1, &it->second.vbo);
            f.DeleteBuffers(1, &it->second.ebo);
            it = meshes.erase(it);
        } else {
            ++it;
        }
    }
}

namespace {

bool Visible(const Component& c, uint32_t mask) {
    return (mask >> c.Object().Layer()) & 1u;
}

View MakeView(Vector3 position, Quaternion rotation, float fov, float nearClip, float farClip, int width,
              int height) {
    View v;
    v.position = position;
    v.rotation = rotation;
    v.fieldOfView = fov;
    v.width = std::max(1, width);
    v.height = std::max(1, height);
    nearClip = std::max(nearClip, 0.001f);
    farClip = std::max(farClip, nearClip + 0.01f);
    v.view = glm::inverse(PoseMatrix(position, rotation));
    v.projection =
        glm::perspectiveLH_NO(glm::radians(std::clamp(fov, 1.0f, 179.0f)),
                              static_cast<float>(v.width) / static_cast<float>(v.height), nearClip, farClip);
    v.viewProjection = v.projection * v.view;
    return v;
}

Instance MakeInstance(const glm::mat4& model, const Material& m) {
    Instance in{};
    std::copy_n(glm::value_ptr(model), 16, in.model);
    Put(in.color, m.color);
    Put(in.stripe, m.stripeColor);
    in.params[0] = m.stripeWidth;
    in.params[1] = m.unlit ? 1.0f : 0.0f;
    return in;
}

}  // namespace

void Renderer::Impl::DrawSky(const View& view) {
    const gl::Functions& f = F();
    const MaterialProperties& m = Renderer::SkyMaterial();
    auto color = [&](const char* name) {
        Color c = m.HasColor(name) ? m.GetColor(name) : Color::Black();
        return glm::vec3(c.r, c.g, c.b);
    };
    sky.Use();
    glm::mat4 inverse = glm::inverse(view.viewProjection);
    f.UniformMatrix4fv(sky.Uniform("uInverseViewProjection"), 1, GL_FALSE, glm::value_ptr(inverse));
    f.Uniform3f(sky.Uniform("uCameraPosition"), view.position.x, view.position.y, view.position.z);
    glm::vec3 top = color(sky::TopColor), center = color(sky::CenterColor), bottom = color(sky::BottomColor);
    f.Uniform3f(sky.Uniform("uTop"), top.x, top.y, top.z);
    f.Uniform3f(sky.Uniform("uCenter"), center.x, center.y, center.z);
    f.Uniform3f(sky.Uniform("uBottom"), bottom.x, bottom.y, bottom.z);
    f.Uniform1f(sky.Uniform("uIntensity"), m.HasFloat(sky::Intensity) ? m.GetFloat(sky::Intensity) : 1.0f);
    f.Uniform1f(sky.Uniform("uBand"), std::max(1.0f, settings.skyBandDegrees) * Deg2Rad);
    f.Uniform1f(sky.Uniform("uCenterElevation"), settings.skyCenterDegrees * Deg2Rad);
    f.Disable(GL_DEPTH_TEST);
    f.DepthMask(GL_FALSE);
    f.Disable(GL_BLEND);
    f.Disable(GL_CULL_FACE);
    f.BindVertexArray(emptyVao);
    f.DrawArrays(GL_TRIANGLES, 0, 3);
    ++stats.drawCalls;
    ++stats.triangles;
}

void Renderer::Impl::DrawBatches(const View& view, Batches& drawn, bool transparent) {
    if (drawn.count == 0)
        return;
    const gl::Functions& f = F();
    const std::span<const Batch> batches(drawn.list.data(), drawn.count);
    std::vector<Instance>& all = instanceScratch;
    all.clear();
    for (const Batch& b : batches) all.insert(all.end(), b.instances.begin(), b.instances.end());
    f.BindBuffer(GL_ARRAY_BUFFER, instanceVbo);
    f.BufferData(GL_ARRAY_BUFFER, static_cast<GLsizeiptr>(all.size() * sizeof(Instance)), all.data(),
                 GL_STREAM_DRAW);

    mesh.Use();
    f.UniformMatrix4fv(mesh.Uniform("uViewProjection"), 1, GL_FALSE, glm::value_ptr(view.viewProjection));
    f.Enable(GL_DEPTH_TEST);
    f.DepthFunc(GL_LEQUAL);
    f.DepthMask(transparent ? GL_FALSE : GL_TRUE);
    if (transparent) {
        f.Enable(GL_BLEND);
        f.BlendFuncSeparate(GL_SRC_ALPHA, GL_ONE_MINUS_SRC_ALPHA, GL_ONE, GL_ONE_MINUS_SRC_ALPHA);
    } else {
        f.Disable(GL_BLEND);
    }
    f.FrontFace(GL_CW);  // front faces wind clockwise in our left-handed world
    f.CullFace(GL_BACK);

    size_t first = 0;
    for (const Batch& b : batches) {
        GpuMesh& g = meshes.at(b.mesh->Id());
        if (b.doubleSided)
            f.Disable(GL_CULL_FACE);
        else
            f.Enable(GL_CULL_FACE);
        f.BindVertexArray(g.vao);
        f.BindBuffer(GL_ARRAY_BUFFER, instanceVbo);
        const size_t base = first * sizeof(Instance);
        for (GLuint column = 0; column < 4; ++column)
            f.VertexAttribPointer(3 + column, 4, GL_FLOAT, GL_FALSE, sizeof(Instance),
                                  reinterpret_cast<const void*>(base + column * 4 * sizeof(float)));
        f.VertexAttribPointer(7, 4, GL_FLOAT, GL_FALSE, sizeof(Instance),
                              reinterpret_cast<const void*>(base + offsetof(Instance, color)));
        f.VertexAttribPointer(8, 4, GL_FLOAT, GL_FALSE, sizeof(Instance),
                              reinterpret_cast<const void*>(base + offsetof(Instance, stripe)));
        f.VertexAttribPointer(9, 4, GL_FLOAT, GL_FALSE, sizeof(Instance),
                              reinterpret_cast<const void*>(base + offsetof(Instance, params)));
        auto count = static_cast<GLsizei>(b.instances.size());
        f.DrawElementsInstanced(GL_TRIANGLES, g.indexCount, GL_UNSIGNED_INT, nullptr, count);
        ++stats.drawCalls;
        stats.triangles += g.triangles * count;
        stats.meshInstances += count;
        first += b.instances.size();
    }
    (void)view;
}

void Renderer::Impl::DrawShadows(Scene& scene, const View& view) {
    std::vector<Instance>& blobs = instanceScratch;
    blobs.clear();
    scene.ForEachObjectOfType<BlobShadow>([&](BlobShadow& shadowed) {
        const BlobShadow* s = &shadowed;
        if (!Visible(*s, view.cullingMask) || s->opacity <= 0)
            return;
        const Transform& t = s->GetTransform();
        Vector3 forward = t.Forward();
        forward.y = 0;
        Quaternion heading = forward.SqrMagnitude() > 1e-8f ? Quaternion::LookRotation(forward.Normalized())
                                                            : Quaternion::Identity();
        glm::mat4 model = PoseMatrix(t.Position() + Vector3{0, s->heightOffset, 0}, heading) *
                          glm::scale(glm::mat4(1.0f), glm::vec3(s->width, 1.0f, s->length));
        Material m;
        m.color = Color(0, 0, 0, std::clamp(s->opacity, 0.0f, 1.0f));
        blobs.push_back(MakeInstance(model, m));
    });
    if (blobs.empty())
        return;
    const gl::Functions& f = F();
    auto plane = Mesh::Primitive(MeshKind::Plane);
    GpuMesh* g = Upload(plane);
    f.BindBuffer(GL_ARRAY_BUFFER, instanceVbo);
    f.BufferData(GL_ARRAY_BUFFER, static_cast<GLsizeiptr>(blobs.size() * sizeof(Instance)), blobs.data(),
                 GL_STREAM_DRAW);
    shadow.Use();
    f.UniformMatrix4fv(shadow.Uniform("uViewProjection"), 1, GL_FALSE, glm::value_ptr(view.viewProjection));
    f.Enable(GL_DEPTH_TEST);
    f.DepthMask(GL_FALSE);
    f.Enable(GL_BLEND);
    f.BlendFuncSeparate(GL_SRC_ALPHA, GL_ONE_MINUS_SRC_ALPHA, GL_ONE, GL_ONE_MINUS_SRC_ALPHA);
    f.Disable(GL_CULL_FACE);
    f.Enable(GL_POLYGON_OFFSET_FILL);
    f.PolygonOffset(-2.0f, -2.0f);  // stay on top of the road they lie on
    f.BindVertexArray(g->vao);
    for (GLuint column = 0; column < 4; ++column)
        f.VertexAttribPointer(3 + column, 4, GL_FLOAT, GL_FALSE, sizeof(Instance),
                              reinterpret_cast<const void*>(column * 4 * sizeof(float)));
    // Every enabled stream needs a buffer, also the ones this shader does not read.
    f.VertexAttribPointer(7, 4, GL_FLOAT, GL_FALSE, sizeof(Instance),
                          reinterpret_cast<const void*>(offsetof(Instance, color)));
    f.VertexAttribPointer(8, 4, GL_FLOAT, GL_FALSE, sizeof(Instance),
                          reinterpret_cast<const void*>(offsetof(Instance, stripe)));
    f.VertexAttribPointer(9, 4, GL_FLOAT, GL_FALSE, sizeof(Instance),
                          reinterpret_cast<const void*>(offsetof(Instance, params)));
    f.DrawElementsInstanced(GL_TRIANGLES, g->indexCount, GL_UNSIGNED_INT, nullptr,
                            static_cast<GLsizei>(blobs.size()));
    f.Disable(GL_POLYGON_OFFSET_FILL);
    ++stats.drawCalls;
    stats.triangles += g->triangles * static_cast<int>(blobs.size());
}

void Renderer::Impl::DrawParticles(Scene& scene, const View& view) {
    std::vector<ParticleInstance>& all = particleScratch;
    all.clear();
    scene.ForEachObjectOfType<ParticleSystem>([&](ParticleSystem& system) {
        const ParticleSystem* ps = &system;
        if (!Visible(*ps, view.cullingMask))
            return;
        const Transform& t = ps->GetTransform();
        for (const Particle& p : ps->Particles()) {
            Vector3 at = ps->worldSpace ? p.position : t.TransformPoint(p.position);
            ParticleInstance in{};
            in.centerSize[0] = at.x;
            in.centerSize[1] = at.y;
            in.centerSize[2] = at.z;
            in.centerSize[3] = ps->SizeOf(p);
            Put(in.color, ps->ColorOf(p));
            all.push_back(in);
        }
    });
    stats.particles += static_cast<int>(all.size());
    if (all.empty())
        return;
    const gl::Functions& f = F();
    f.BindBuffer(GL_ARRAY_BUFFER, particleVbo);
    f.BufferData(GL_ARRAY_BUFFER, static_cast<GLsizeiptr>(all.size() * sizeof(ParticleInstance)), all.data(),
                 GL_STREAM_DRAW);
    particle.Use();
    f.UniformMatrix4fv(particle.Uniform("uViewProjection"), 1, GL_FALSE, glm::value_ptr(view.viewProjection));
    Vector3 right = view.rotation * Vector3::Right(), up = view.rotation * Vector3::Up();
    f.Uniform3f(particle.Uniform("uCameraRight"), right.x, right.y, right.z);
    f.Uniform3f(particle.Uniform("uCameraUp"), up.x, up.y, up.z);
    f.Enable(GL_DEPTH_TEST);
    f.DepthMask(GL_FALSE);
    f.Enable(GL_BLEND);
    f.BlendFuncSeparate(GL_SRC_ALPHA, GL_ONE_MINUS_SRC_ALPHA, GL_ONE, GL_ONE_MINUS_SRC_ALPHA);
    f.Disable(GL_CULL_FACE);
    f.BindVertexArray(particleVao);
    f.DrawArraysInstanced(GL_TRIANGLES, 0, 6, static_cast<GLsizei>(all.size()));
    ++stats.drawCalls;
    stats.triangles += 2 * static_cast<int>(all.size());
}

void Renderer::Impl::DrawLabels(Scene& scene, const View& view) {
    if (!font)
        return;
    constexpr float LayoutHeight = 48.0f;  // layout in pixels of this height, then scale to metres
    std::vector<TextVertexData>& vertices = labelVertices;
    vertices.clear();
    const Vector3 cameraForward = view.rotation * Vector3::Forward();
    const float tanHalf = std::tan(view.fieldOfView * 0.5f * Deg2Rad);
    scene.ForEachObjectOfType<TextLabel>([&](TextLabel& drawn) {
        const TextLabel* label = &drawn;
        if (label->text.empty() || label->size <= 0 || !Visible(*label, view.cullingMask))
            return;
        const Transform& t = label->GetTransform();
        const Vector3 at = t.Position();
        float metresPerPixel = label->size / LayoutHeight;
        if (label->minScreenHeight > 0) {
            float depth = Vector3::Dot(at - view.position, cameraForward);
            if (depth > 0) {
                float onScreen = label->size / (2 * depth * tanHalf) * static_cast<float>(view.height);
                if (onScreen < label->minScreenHeight)
                    metresPerPixel *= label->minScreenHeight / onScreen;
            }
        }
        const Quaternion rotation = label->DrawRotation(view.rotation);
        const Vector3 right = rotation * Vector3::Right(), up = rotation * Vector3::Up();
        std::vector<float>& widths = labelWidths;
        std::vector<Font::Quad>& quads = labelQuads;
        font->Layout(label->text, LayoutHeight, quads, &widths);
        const float blockHeight = LayoutHeight * static_cast<float>(widths.size());
        const float outline =
            std::clamp(label->outlineWidth * LayoutHeight * font->AtlasSpread(), 0.0f, 0.45f);
        for (const Font::Quad& q : quads) {
            float lineWidth = q.line < static_cast<int>(widths.size()) ? widths[q.line] : 0;
            auto corner = [&](float x, float y, float u, float v) {
                // Centred on the object: x from the middle of its line, y up from the block's middle.
                float lx = (x - lineWidth * 0.5f) * metresPerPixel,
                      ly = (blockHeight * 0.5f - y) * metresPerPixel;
                Vector3 p = at + right * lx + up * ly;
                TextVertexData d{};
                d.position[0] = p.x;
                d.position[1] = p.y;
                d.position[2] = p.z;
                d.uv[0] = u;
                d.uv[1] = v;
                Put(d.color, label->color);
                Put(d.outlineColor, label->outlineColor);
                d.outline = outline;
                vertices.push_back(d);
            };
            corner(q.x0, q.y0, q.u0, q.v0);
            corner(q.x1, q.y0, q.u1, q.v0);
            corner(q.x1, q.y1, q.u1, q.v1);
            corner(q.x0, q.y1, q.u0, q.v1);
        }
        ++stats.labels;
    });
    const gl::Functions& f = F();
    f.Enable(GL_DEPTH_TEST);
    f.DepthMask(GL_FALSE);
    DrawTextVertices(vertices, view.viewProjection);
}

void Renderer::Impl::DrawTextVertices(const std::vector<TextVertexData>& vertices,
                                      const glm::mat4& viewProjection,
                                      const std::vector<Overlay2D::Batch::Run>* runs) {
    if (vertices.empty())
        return;
    const gl::Functions& f = F();
    const size_t quads = vertices.size() / 4;
    f.BindVertexArray(textVao);
    if (quads > textQuadCapacity) {
        textQuadCapacity = std::max(quads, textQuadCapacity * 2);
        std::vector<uint32_t> indices;
        indices.reserve(textQuadCapacity * 6);
        for (uint32_t q = 0; q < textQuadCapacity; ++q) {
            uint32_t b = q * 4;
            indices.insert(indices.end(), {b, b + 1, b + 2, b, b + 2, b + 3});
        }
        f.BindBuffer(GL_ELEMENT_ARRAY_BUFFER, textEbo);
        f.BufferData(GL_ELEMENT_ARRAY_BUFFER, static_cast<GLsizeiptr>(indices.size() * sizeof(uint32_t)),
                     indices.data(), GL_STATIC_DRAW);
    }
    f.BindBuffer(GL_ARRAY_BUFFER, textVbo);
    f.BufferData(GL_ARRAY_BUFFER, static_cast<GLsizeiptr>(vertices.size() * sizeof(TextVertexData)),
                 vertices.data(), GL_STREAM_DRAW);
    text.Use();
    f.UniformMatrix4fv(text.Uniform("uViewProjection"), 1, GL_FALSE, glm::value_ptr(viewProjection));
    f.Uniform1i(text.Uniform("uAtlas"), 0);
    f.ActiveTexture(GL_TEXTURE0);
    f.Enable(GL_BLEND);
    f.BlendFuncSeparate(GL_SRC_ALPHA, GL_ONE_MINUS_SRC_ALPHA, GL_ONE, GL_ONE_MINUS_SRC_ALPHA);
    f.Disable(GL_CULL_FACE);
    const Overlay2D::Batch::Run single[] = {{nullptr, 0, vertices.size()}};
    const std::span<const Overlay2D::Batch::Run> drawn =
        runs ? std::span<const Overlay2D::Batch::Run>(*runs) : std::span<const Overlay2D::Batch::Run>(single);
    const GLint image = text.Uniform("uImage");
    for (const auto& run : drawn) {
        const Texture* t = run.texture;
        if (t && t->Internals().device != device)
            continue;  // made by another renderer
        f.BindTexture(GL_TEXTURE_2D, t ? t->Internals().texture : atlas);
        f.Uniform1i(image, t ? 1 : 0);
        f.DrawElements(GL_TRIANGLES, static_cast<GLsizei>(run.vertexCount / 4 * 6), GL_UNSIGNED_INT,
                       reinterpret_cast<const void*>(run.firstVertex / 4 * 6 * sizeof(uint32_t)));
        ++stats.drawCalls;
    }
    stats.triangles += static_cast<int>(quads * 2);
    f.BindVertexArray(0);
}

void Renderer::Impl::RenderView(Scene& scene, const View& view, const Camera* camera) {
    const gl::Functions& f = F();
    f.Viewport(0, 0, view.width, view.height);
    f.DepthMask(GL_TRUE);
    bool skyBackground = !camera || camera->clearToSky;
    if (skyBackground) {
        f.Clear(GL_DEPTH_BUFFER_BIT);
        DrawSky(view);
    } else {
        Color b = camera->backgroundColor;
        f.ClearColor(b.r, b.g, b.b, b.a);
        f.Clear(GL_COLOR_BUFFER_BIT | GL_DEPTH_BUFFER_BIT);
    }

    // Lighting and fog for this view.
    Light* light = scene.FindObjectOfType<Light>();
    Vector3 direction = light ? light->GetTransform().Forward() : Vector3{0.35f, -1.0f, 0.55f}.Normalized();
    Color lightColor = light ? light->color * light->intensity : Color(0.8f, 0.8f, 0.78f);
    Color ambient = light ? light->ambient : Color(0.45f, 0.47f, 0.52f);
    const MaterialProperties& skyMaterial = Renderer::SkyMaterial();
    Color horizon =
        skyMaterial.HasColor(sky::CenterColor) ? skyMaterial.GetColor(sky::CenterColor) : Color::Black();
    float intensity = skyMaterial.HasFloat(sky::Intensity) ? skyMaterial.GetFloat(sky::Intensity) : 1.0f;
    mesh.Use();
    f.Uniform3f(mesh.Uniform("uLightDirection"), direction.x, direction.y, direction.z);
    f.Uniform3f(mesh.Uniform("uLightColor"), lightColor.r, lightColor.g, lightColor.b);
    f.Uniform3f(mesh.Uniform("uAmbient"), ambient.r, ambient.g, ambient.b);
    f.Uniform3f(mesh.Uniform("uCameraPosition"), view.position.x, view.position.y, view.position.z);
    f.Uniform3f(mesh.Uniform("uFogColor"), std::min(1.0f, horizon.r * intensity),
                std::min(1.0f, horizon.g * intensity), std::min(1.0f, horizon.b * intensity));
    f.Uniform3f(mesh.Uniform("uFog"), settings.fogStart, settings.fogEnd, settings.fog ? 1.0f : 0.0f);

    // One batch per mesh: every box of the scene is one instanced draw, whatever its colour.
    opaque.Clear();
    transparent.Clear();
    scene.ForEachObjectOfType<MeshRenderer>([&](MeshRenderer& drawn) {
        const MeshRenderer* r = &drawn;
        if (!Visible(*r, view.cullingMask) || (canvas && canvas->OwnsMesh(drawn)))
            return;
        std::shared_ptr<const Mesh> m = r->ResolvedMesh();
        if (!m || m->TriangleCount() == 0)
            return;
        Upload(m);
        const Transform& t = r->GetTransform();
        glm::mat4 model =
            PoseMatrix(t.Position(), t.Rotation()) * glm::scale(glm::mat4(1.0f), ToGlm(t.LossyScale())) *
            glm::translate(glm::mat4(1.0f), ToGlm(r->center)) * glm::scale(glm::mat4(1.0f), ToGlm(r->size));
        bool seeThrough = r->material.color.a < 0.999f;
        // Generated meshes (roads) are drawn from both sides: a winding slip must not hide a road.
        Batch& batch = (seeThrough ? transparent : opaque).For(m.get(), r->kind == MeshKind::Custom);
        batch.instances.push_back(MakeInstance(model, r->material));
    });
    DrawBatches(view, opaque, false);
    DrawShadows(scene, view);
    DrawBatches(view, transparent, true);
    DrawParticles(scene, view);
    DrawLabels(scene, view);
}

void Renderer::Impl::DrawOverlays() {
    const int width = window->Width(), height = window->Height();
    Overlay2D::Batch& batch = overlayBatch;
    batch.Clear();
    batch.font = font.get();
    batch.solidU = solidU;
    batch.solidV = solidV;
    Overlay2D overlay(batch, width, height);
    // Callbacks run from a list of their own, so one that adds or removes an overlay cannot break the walk.
    overlayWalk.clear();
    for (const OverlayEntry& e : overlays) overlayWalk.push_back(e.draw);
    for (const auto& draw : overlayWalk) {
        try {
            (*draw)(overlay);
        } catch (const std::exception& ex) {
            log::Error("[Renderer] an overlay failed: {0}", ex.what());
        }
    }
    overlayWalk.clear();  // an overlay removed during the walk is let go now
    if (window->FrameOverlayVisible()) {
        char buffer[128];
        const auto written =
            fmt::format_to_n(buffer, sizeof buffer, "{:.1f} ms frame  {:.1f} ms render  {} draws  {} tris",
                             stats.frameMs, stats.renderCpuMs, stats.drawCalls, stats.triangles);
        const std::string_view line(buffer, std::min(written.size, sizeof buffer));
        float w = overlay.MeasureText(line, 18) + 16;
        overlay.DrawRect(4, 4, w, 28, Color(0, 0, 0, 0.6f));
        overlay.DrawText(line, 12, 9, 18, Color::White());
    }
    if (batch.vertices.empty())
        return;
    const gl::Functions& f = F();
    f.Viewport(0, 0, width, height);
    f.Disable(GL_DEPTH_TEST);
    f.DepthMask(GL_FALSE);
    // Pixels with y down: (0, 0) is the top left corner.
    glm::mat4 ortho =
        glm::ortho(0.0f, static_cast<float>(width), static_cast<float>(height), 0.0f, -1.0f, 1.0f);
    DrawTextVertices(batch.vertices, ortho, &batch.runs);
}

// --- Renderer ------------------------------------------------------------------------------------

Renderer::Renderer(std::unique_ptr<Impl> impl) : impl_(std::move(impl)) {}

Renderer::~Renderer() {
    if (!impl_)
        return;
    auto device = impl_->device;
    impl_.reset();
    if (device)
        device->alive = false;  // render targets still held elsewhere free nothing from now on
}

std::unique_ptr<Renderer> Renderer::Create(Window& window, const RendererSettings& settings) {
    auto impl = std::make_unique<Impl>();
    impl->window = &window;
    impl->settings = settings;
    auto device = std::make_shared<GlDevice>();
    device->f.embedded = window.IsEmbeddedGl();
    std::string missing;
    if (!device->f.Load(&SDL_GL_GetProcAddress, missing)) {
        log::Error("[Renderer::Create] the GL context lacks {0}", missing);
        return nullptr;
    }
    impl->device = device;
    if (!impl->Init()) {
        log::Error("[Renderer::Create] the renderer could not be set up; nothing will be drawn");
        return nullptr;
    }
    impl->uiPass = UiPass::Create(device->f);
    if (!impl->uiPass)
        log::Error("[Renderer::Create] the UI pass could not be set up; canvases will not be drawn");
    return std::unique_ptr<Renderer>(new Renderer(std::move(impl)));
}

void Renderer::Render(Scene& scene) {
    Impl& r = *impl_;
    const auto start = Clock::now();
    const gl::Functions& f = r.F();
    const double frameMs = r.stats.frameMs;
    r.stats = FrameStats{};
    r.stats.frameMs = frameMs;
    r.DropUnusedMeshes();

    std::vector<Camera*>& cameras = r.cameras;
    cameras.clear();
    scene.ForEachObjectOfType<Camera>([&](Camera& c) { cameras.push_back(&c); });
    // insertion sort: stable, and unlike std::stable_sort it never asks for a buffer
    for (size_t i = 1; i < cameras.size(); ++i)
        for (size_t j = i; j > 0 && cameras[j]->depth < cameras[j - 1]->depth; --j)
            std::swap(cameras[j], cameras[j - 1]);
    bool screenDrawn = false;
    for (Camera* c : cameras) {
        RenderTarget* target = c->targetTexture.get();
        if (target && target->Internals().device != r.device) {
            log::Warning("[Renderer] camera {0} draws into a render target of another renderer",
                         c->Object().Name());
            continue;
        }
        int w = target ? target->Width() : r.window->Width(),
            h = target ? target->Height() : r.window->Height();
        f.BindFramebuffer(GL_FRAMEBUFFER, target ? target->Internals().framebuffer : 0);
        const Transform& t = c->GetTransform();
        View view = MakeView(t.Position(), t.Rotation(), c->fieldOfView, c->nearClip, c->farClip, w, h);
        view.cullingMask = c->cullingMask;
        r.RenderView(scene, view, c);
        screenDrawn = screenDrawn || !target;
    }
    f.BindFramebuffer(GL_FRAMEBUFFER, 0);
    if (!screenDrawn) {
        View view =
            MakeView({}, Quaternion::Identity(), 60, 0.3f, 1000, r.window->Width(), r.window->Height());
        r.RenderView(scene, view, nullptr);
    }
    if (r.canvas && r.uiPass)
        r.uiPass->Draw(r.canvas->LastFrame(), r.window->Width(), r.window->Height(), r.stats);
    r.DrawOverlays();
    GLenum error = f.GetError();
    if (error != GL_NO_ERROR) {
        static int reported = 0;
        if (reported++ < 5)
            log::Error("[Renderer::Render] GL error {0:#x}", static_cast<unsigned>(error));
    }
    r.stats.renderCpuMs = std::chrono::duration<double, std::milli>(Clock::now() - start).count();
}

bool Renderer::SaveScreenshot(const std::string& pngPath) {
    Impl& r = *impl_;
    const gl::Functions& f = r.F();
    f.BindFramebuffer(GL_FRAMEBUFFER, 0);
    int w = r.window->Width(), h = r.window->Height();
    std::vector<unsigned char> rgba = ReadPixels(f, w, h);
    std::vector<unsigned char> rgb(static_cast<size_t>(w) * h * 3);
    for (size_t i = 0, n = static_cast<size_t>(w) * h; i < n; ++i)
        std::copy_n(rgba.begin() + static_cast<ptrdiff_t>(i * 4), 3,
                    rgb.begin() + static_cast<ptrdiff_t>(i * 3));
    return png::Write(pngPath, w, h, 3, rgb.data());
}

void Renderer::Present() {
    Impl& r = *impl_;
    r.window->SwapBuffers();
    const auto now = Clock::now();
    if (r.presentedOnce)
        r.stats.frameMs = std::chrono::duration<double, std::milli>(now - r.lastPresent).count();
    r.lastPresent = now;
    r.presentedOnce = true;
}

std::shared_ptr<RenderTarget> Renderer::CreateRenderTarget(int width, int height) {
    if (width < 1 || height < 1 || width > 8192 || height > 8192) {
        log::Error("[Renderer::CreateRenderTarget] {0}x{1} is not a usable size", width, height);
        return nullptr;
    }
    const gl::Functions& f = impl_->F();
    auto t = std::make_unique<RenderTarget::Impl>();
    t->device = impl_->device;
    f.GenTextures(1, &t->color);
    f.BindTexture(GL_TEXTURE_2D, t->color);
    f.TexImage2D(GL_TEXTURE_2D, 0, GL_RGBA8, width, height, 0, GL_RGBA, GL_UNSIGNED_BYTE, nullptr);
    f.TexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MIN_FILTER, GL_LINEAR);
    f.TexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MAG_FILTER, GL_LINEAR);
    f.GenRenderbuffers(1, &t->depth);
    f.BindRenderbuffer(GL_RENDERBUFFER, t->depth);
    f.RenderbufferStorage(GL_RENDERBUFFER, GL_DEPTH_COMPONENT24, width, height);
    f.GenFramebuffers(1, &t->framebuffer);
    f.BindFramebuffer(GL_FRAMEBUFFER, t->framebuffer);
    f.FramebufferTexture2D(GL_FRAMEBUFFER, GL_COLOR_ATTACHMENT0, GL_TEXTURE_2D, t->color, 0);
    f.FramebufferRenderbuffer(GL_FRAMEBUFFER, GL_DEPTH_ATTACHMENT, GL_RENDERBUFFER, t->depth);
    GLenum status = f.CheckFramebufferStatus(GL_FRAMEBUFFER);
    f.BindFramebuffer(GL_FRAMEBUFFER, 0);
    if (status != GL_FRAMEBUFFER_COMPLETE) {
        log::Error("[Renderer::CreateRenderTarget] the {0}x{1} target is incomplete ({2:#x})", width, height,
                   static_cast<unsigned>(status));
        return nullptr;
    }
    return std::shared_ptr<RenderTarget>(new RenderTarget(std::move(t), width, height));
}

std::shared_ptr<Texture> Renderer::CreateTexture(int width, int height, const unsigned char* rgba) {
    if (width < 1 || height < 1 || width > 8192 || height > 8192 || !rgba) {
        log::Error("[Renderer::CreateTexture] a {0}x{1} texture without usable pixels", width, height);
        return nullptr;
    }
    const gl::Functions& f = impl_->F();
    auto t = std::make_unique<Texture::Impl>();
    t->device = impl_->device;
    f.GenTextures(1, &t->texture);
    f.BindTexture(GL_TEXTURE_2D, t->texture);
    f.PixelStorei(GL_UNPACK_ALIGNMENT, 1);
    f.TexImage2D(GL_TEXTURE_2D, 0, GL_RGBA8, width, height, 0, GL_RGBA, GL_UNSIGNED_BYTE, rgba);
    f.TexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MIN_FILTER, GL_LINEAR);
    f.TexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MAG_FILTER, GL_LINEAR);
    f.TexParameteri(GL_TEXTURE_2D, GL_TEXTURE_WRAP_S, GL_CLAMP_TO_EDGE);
    f.TexParameteri(GL_TEXTURE_2D, GL_TEXTURE_WRAP_T, GL_CLAMP_TO_EDGE);
    return std::shared_ptr<Texture>(new Texture(std::move(t), width, height));
}

std::shared_ptr<Texture> Renderer::LoadTexture(const std::string& path) {
    int width = 0, height = 0;
    std::vector<unsigned char> rgba;
    if (!png::Read(path, width, height, rgba))
        return nullptr;
    return CreateTexture(width, height, rgba.data());
}

Renderer::OverlayId Renderer::AddOverlay(std::function<void(Overlay2D&)> draw, int order) {
    OverlayId id = impl_->nextOverlay++;
    auto& list = impl_->overlays;
    auto at = std::upper_bound(list.begin(), list.end(), order,
                               [](int o, const Impl::OverlayEntry& e) { return o < e.order; });
    auto shared = std::make_shared<std::function<void(Overlay2D&)>>(std::move(draw));
    list.insert(at, Impl::OverlayEntry{id, order, std::move(shared)});
    return id;
}

void Renderer::RemoveOverlay(OverlayId id) {
    std::erase_if(impl_->overlays, [id](const Impl::OverlayEntry& e) { return e.id == id; });
}

void Renderer::SetCanvas(const ui::UISystem* canvas) {
    impl_->canvas = canvas;
}

const FrameStats& Renderer::LastFrame() const {
    return impl_->stats;
}
RendererSettings& Renderer::Settings() {
    return impl_->settings;
}
Window& Renderer::GetWindow() {
    return *impl_->window;
}

}  // namespace platform
