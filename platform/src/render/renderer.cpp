// The renderer: its GL resources, one frame over every camera, the screenshot and the present.
// Its passes are in scene_passes.cpp, labels.cpp and overlay.cpp; render targets and textures in
// targets.cpp.

#include <algorithm>
#include <chrono>
#include <cmath>

#include "platform/log.h"
#include "platform/ui/canvas.h"
#include "render/png.h"
#include "render/renderer_internal.h"
#include "render/shaders.h"
#include "render/ui_pass.h"
#include "window/sdl_api.h"

namespace platform {

// The mesh alone is the key. The doubleSided flag is taken from the first request for a mesh;
// later ones get the existing batch unchanged.
Batch& Renderer::Impl::Batches::For(const Mesh* mesh, bool doubleSided) {
    // a scene has a few dozen meshes at most: a walk over this frame's batches beats a map's upkeep
    for (size_t i = 0; i < count; ++i)
        if (list[i].mesh == mesh)
            return list[i];
    if (count == list.size())
        list.emplace_back();
    // Slots past `count` are leftovers from earlier use and are recycled, which is why every field
    // is set again: with 2 in use out of 5 stored, a new mesh takes index 2.
    Batch& b = list[count++];
    b.mesh = mesh;
    b.doubleSided = doubleSided;
    b.instances.clear();
    return b;
}

Renderer::Impl::~Impl() {
    // Create sets the device only after the GL functions have loaded, so without one there is
    // nothing to free and nothing to call.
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
    // A failure here or below leaves a partly built Impl, which its destructor releases when
    // Create drops it.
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
    // Two triangles, six corners, centred on zero so that a particle's position is its middle.
    const float corners[] = {-0.5f, -0.5f, 0.5f, -0.5f, 0.5f, 0.5f, -0.5f, -0.5f, 0.5f, 0.5f, -0.5f, 0.5f};
    f.BindBuffer(GL_ARRAY_BUFFER, particleCornerVbo);
    f.BufferData(GL_ARRAY_BUFFER, sizeof corners, corners, GL_STATIC_DRAW);
    f.EnableVertexAttribArray(0);
    f.VertexAttribPointer(0, 2, GL_FLOAT, GL_FALSE, 2 * sizeof(float), nullptr);
    // An attribute pointer remembers the buffer bound at the time of the call, so the instance
    // buffer has to be bound before attributes 1 and 2 are described.
    f.BindBuffer(GL_ARRAY_BUFFER, particleVbo);
    f.EnableVertexAttribArray(1);
    f.VertexAttribPointer(1, 4, GL_FLOAT, GL_FALSE, sizeof(ParticleInstance), nullptr);
    // A divisor of 1 advances the attribute once per particle instead of once per corner.
    f.VertexAttribDivisor(1, 1);
    f.EnableVertexAttribArray(2);
    // Attribute 1 covers bytes 0 to 15 and attribute 2 bytes 16 to 31, so ParticleInstance must
    // begin with these eight floats in shader order.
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
    // The index buffer binding is stored in the vertex array, so it must be made while textVao is
    // bound, and is not cleared before the array is unbound.
    f.BindBuffer(GL_ELEMENT_ARRAY_BUFFER, textEbo);
    f.BindVertexArray(0);

    // The font atlas; without the font, a tiny solid texture still lets the overlay draw rectangles.
    font = Font::Default();
    f.GenTextures(1, &atlas);
    f.BindTexture(GL_TEXTURE_2D, atlas);
    // The atlas has one byte per pixel. At GL's default alignment of 4, a row 510 pixels wide
    // would be read as 512 bytes and the picture would skew.
    f.PixelStorei(GL_UNPACK_ALIGNMENT, 1);
    if (font) {
        f.TexImage2D(GL_TEXTURE_2D, 0, GL_R8, font->AtlasWidth(), font->AtlasHeight(), 0, GL_RED,
                     GL_UNSIGNED_BYTE, font->AtlasPixels().data());
        font->SolidTexel(solidU, solidV);
    } else {
        // Every texel is full, so solidU and solidV can keep their initial values: wherever a
        // rectangle samples, it gets full coverage.
        const unsigned char solid[16] = {255, 255, 255, 255, 255, 255, 255, 255,
                                         255, 255, 255, 255, 255, 255, 255, 255};
        f.TexImage2D(GL_TEXTURE_2D, 0, GL_R8, 4, 4, 0, GL_RED, GL_UNSIGNED_BYTE, solid);
    }
    // GL's default minifying filter expects mipmaps. Only level 0 is uploaded, so without this the
    // texture would be incomplete.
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

// Uploads on first use and afterwards finds the copy by the mesh's id, so changed contents under
// the same id are not sent again. The pointer refers to the entry in `meshes`; do not keep it past
// DropUnusedMeshes.
GpuMesh* Renderer::Impl::Upload(const std::shared_ptr<const Mesh>& m) {
    auto it = meshes.find(m->Id());
    if (it != meshes.end())
        return &it->second;
    return &meshes.emplace(m->Id(), UploadMesh(F(), m)).first->second;
}

void Renderer::Impl::DropUnusedMeshes() {
    const gl::Functions& f = F();
    for (auto it = meshes.begin(); it != meshes.end();) {
        // The entry only observes its source mesh, so the GPU copy does not keep the mesh alive.
        // Once the last owner lets go, the next Render frees the buffers.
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

View MakeView(Vector3 position, Quaternion rotation, float fov, float nearClip, float farClip, int width,
              int height) {
    View v;
    v.position = position;
    v.rotation = rotation;
    v.fieldOfView = fov;
    // A window or target reporting zero size would otherwise divide by zero in the aspect ratio.
    v.width = std::max(1, width);
    v.height = std::max(1, height);
    // Near is fixed first because far is bounded by it: 0 and 0 become 0.001 and 0.011.
    nearClip = std::max(nearClip, 0.001f);
    farClip = std::max(farClip, nearClip + 0.01f);
    // The pose maps camera space to the world; its inverse brings the world into camera space.
    v.view = glm::inverse(PoseMatrix(position, rotation));
    v.projection =
        glm::perspectiveLH_NO(glm::radians(std::clamp(fov, 1.0f, 179.0f)),
                              static_cast<float>(v.width) / static_cast<float>(v.height), nearClip, farClip);
    v.viewProjection = v.projection * v.view;
    return v;
}

}  // namespace

Renderer::Renderer(std::unique_ptr<Impl> impl) : impl_(std::move(impl)) {}

Renderer::~Renderer() {
    if (!impl_)
        return;
    // Impl holds its own reference to the device, so this copy keeps the device reachable after
    // the reset. The flag is cleared last because Impl's cleanup still needs a live device.
    auto device = impl_->device;
    impl_.reset();
    if (device)
        device->alive = false;  // render targets still held elsewhere free nothing from now on
}

// Needs the window's GL context to be current. Missing GL functions or a failed Init give null,
// while a failed UI pass is only logged and leaves a renderer without canvases.
std::unique_ptr<Renderer> Renderer::Create(Window& window, const RendererSettings& settings) {
    auto impl = std::make_unique<Impl>();
    impl->window = &window;
    impl->settings = settings;
    auto device = std::make_shared<GlDevice>();
    device->f.embedded = window.IsEmbeddedGl();
    std::string missing;
    if (!device->f.Load(sdl::Get().GL_GetProcAddress, missing)) {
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

// Draws one frame in a fixed order: cameras by depth, then the canvas, then the overlays, each
// over the last. Nothing is shown until Present swaps the buffers.
void Renderer::Render(Scene& scene) {
    Impl& r = *impl_;
    const auto start = Clock::now();
    const gl::Functions& f = r.F();
    // frameMs is measured by Present between frames, so it is carried over while the other
    // counters start afresh.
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
        // Framebuffer 0 is the window's own.
        f.BindFramebuffer(GL_FRAMEBUFFER, target ? target->Internals().framebuffer : 0);
        const Transform& t = c->GetTransform();
        View view = MakeView(t.Position(), t.Rotation(), c->fieldOfView, c->nearClip, c->farClip, w, h);
        view.cullingMask = c->cullingMask;
        r.RenderView(scene, view, c);
        screenDrawn = screenDrawn || !target;
    }
    f.BindFramebuffer(GL_FRAMEBUFFER, 0);
    // With no camera on the window, because there are none or all use targets, a default view from
    // the origin is drawn so that the canvas and overlays do not land on an old picture.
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
        // The counter is shared by all renderers and never reset, so an error repeating each frame
        // is logged five times at most.
        static int reported = 0;
        if (reported++ < 5)
            log::Error("[Renderer::Render] GL error {0:#x}", static_cast<unsigned>(error));
    }
    // Time spent on the CPU issuing the frame; the GPU may still be working on it.
    r.stats.renderCpuMs = std::chrono::duration<double, std::milli>(Clock::now() - start).count();
}

// Call it after Render and before Present: once the buffers are swapped, the back buffer's
// contents are undefined.
bool Renderer::SaveScreenshot(const std::string& pngPath) {
    Impl& r = *impl_;
    const gl::Functions& f = r.F();
    f.BindFramebuffer(GL_FRAMEBUFFER, 0);
    int w = r.window->Width(), h = r.window->Height();
    std::vector<unsigned char> rgba = ReadPixels(f, w, h);
    std::vector<unsigned char> rgb(static_cast<size_t>(w) * h * 3);
    // Alpha is dropped: pixel 2 is read from bytes 8 to 10 and written to bytes 6 to 8.
    for (size_t i = 0, n = static_cast<size_t>(w) * h; i < n; ++i)
        std::copy_n(rgba.begin() + static_cast<ptrdiff_t>(i * 4), 3,
                    rgb.begin() + static_cast<ptrdiff_t>(i * 3));
    return png::Write(pngPath, w, h, 3, rgb.data());
}

void Renderer::Present() {
    Impl& r = *impl_;
    r.window->SwapBuffers();
    const auto now = Clock::now();
    // The first call has no earlier swap to measure from. From then on the figure runs from swap
    // to swap, so it includes any wait for the display.
    if (r.presentedOnce)
        r.stats.frameMs = std::chrono::duration<double, std::milli>(now - r.lastPresent).count();
    r.lastPresent = now;
    r.presentedOnce = true;
}

Renderer::OverlayId Renderer::AddOverlay(std::function<void(Overlay2D&)> draw, int order) {
    OverlayId id = impl_->nextOverlay++;
    auto& list = impl_->overlays;
    // upper_bound places a newcomer after those of equal order, so it draws on top of them: adding
    // 10 to 0, 10, 20 puts it third.
    auto at = std::upper_bound(list.begin(), list.end(), order,
                               [](int o, const Impl::OverlayEntry& e) { return o < e.order; });
    auto shared = std::make_shared<std::function<void(Overlay2D&)>>(std::move(draw));
    list.insert(at, Impl::OverlayEntry{id, order, std::move(shared)});
    return id;
}

void Renderer::RemoveOverlay(OverlayId id) {
    // An unknown or already removed id does nothing. Overlay callbacks may call this, since
    // DrawOverlays walks its own copy.
    std::erase_if(impl_->overlays, [id](const Impl::OverlayEntry& e) { return e.id == id; });
}

void Renderer::SetCanvas(const ui::UISystem* canvas) {
    // Only the pointer is kept, so the canvas must stay alive until it is replaced. Null turns the
    // canvas pass off.
    impl_->canvas = canvas;
}

const FrameStats& Renderer::LastFrame() const {
    // A reference to the live counters, not a snapshot: the next Render resets them and Present
    // updates frameMs, so copy what must be kept.
    return impl_->stats;
}
RendererSettings& Renderer::Settings() {
    // Callers get the renderer's own copy, so writing through it does not touch the settings given
    // to Create.
    return impl_->settings;
}
Window& Renderer::GetWindow() {
    return *impl_->window;
}

}  // namespace platform
