// Render targets and textures: creating them, and reading their pixels back.
#include <algorithm>

#include "platform/log.h"
#include "render/png.h"
#include "render/renderer_internal.h"

namespace platform {

// Takes over the GL objects held by impl; the size is kept beside them because DumpRenderTexture
// needs it to read the pixels back.
RenderTarget::RenderTarget(std::unique_ptr<Impl> impl, int width, int height)
    : impl_(std::move(impl)), width_(width), height_(height) {}
// Defaulted here and not where the class is declared, because deleting the unique_ptr needs the
// full definition of Impl.
RenderTarget::~RenderTarget() = default;

Texture::Texture(std::unique_ptr<Impl> impl, int width, int height)
    : impl_(std::move(impl)), width_(width), height_(height) {}
Texture::~Texture() = default;

namespace render_detail {

// Reads from whatever framebuffer is bound, so the caller binds the right one first. The result
// has width * height * 4 bytes in RGBA order with no gaps between rows.
std::vector<unsigned char> ReadPixels(const gl::Functions& f, int width, int height) {
    std::vector<unsigned char> pixels(static_cast<size_t>(width) * height * 4);
    f.PixelStorei(GL_PACK_ALIGNMENT, 1);
    f.ReadPixels(0, 0, width, height, GL_RGBA, GL_UNSIGNED_BYTE, pixels.data());
    // GL's first row is the bottom one; images start at the top.
    const size_t row = static_cast<size_t>(width) * 4;
    // Swaps rows from the outside inwards and stops at the middle. With height 5, rows 0 and 4 and
    // then 1 and 3 change places, and row 2 stays.
    for (int y = 0; y < height / 2; ++y)
        std::swap_ranges(pixels.begin() + static_cast<ptrdiff_t>(y * row),
                         pixels.begin() + static_cast<ptrdiff_t>((y + 1) * row),
                         pixels.begin() + static_cast<ptrdiff_t>((height - 1 - y) * row));
    return pixels;
}

}  // namespace render_detail

// Works on a target that has outlived its renderer by refusing and logging. Otherwise the result
// is that of writing the PNG.
bool DumpRenderTexture(const RenderTarget& target, const std::string& pngPath) {
    const RenderTarget::Impl& t = target.Internals();
    if (!t.device || !t.device->alive) {
        log::Error("[DumpRenderTexture] the renderer of this render target is gone; {0} not written",
                   pngPath);
        return false;
    }
    const gl::Functions& f = t.device->f;
    GLint previous = 0;
    // The binding is saved and put back, so a dump in the middle of a frame does not redirect the
    // drawing that follows.
    f.GetIntegerv(GL_FRAMEBUFFER_BINDING, &previous);
    f.BindFramebuffer(GL_FRAMEBUFFER, t.framebuffer);
    std::vector<unsigned char> pixels = ReadPixels(f, target.Width(), target.Height());
    f.BindFramebuffer(GL_FRAMEBUFFER, static_cast<GLuint>(previous));
    return png::Write(pngPath, target.Width(), target.Height(), 4, pixels.data());
}

// Returns nullptr for a side outside 1 to 8192 or when the driver rejects the framebuffer, so
// callers must check the result.
std::shared_ptr<RenderTarget> Renderer::CreateRenderTarget(int width, int height) {
    if (width < 1 || height < 1 || width > 8192 || height > 8192) {
        log::Error("[Renderer::CreateRenderTarget] {0}x{1} is not a usable size", width, height);
        return nullptr;
    }
    const gl::Functions& f = impl_->F();
    auto t = std::make_unique<RenderTarget::Impl>();
    // Set before the first GL object exists: if the function gives up below, the destructor of
    // Impl needs the device to delete what was made.
    t->device = impl_->device;
    f.GenTextures(1, &t->color);
    f.BindTexture(GL_TEXTURE_2D, t->color);
    // The null pointer only reserves storage; the contents are undefined until something is drawn.
    f.TexImage2D(GL_TEXTURE_2D, 0, GL_RGBA8, width, height, 0, GL_RGBA, GL_UNSIGNED_BYTE, nullptr);
    // GL's default minifying filter expects mipmaps, and without them the texture would be
    // incomplete and could not be sampled.
    f.TexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MIN_FILTER, GL_LINEAR);
    f.TexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MAG_FILTER, GL_LINEAR);
    // Depth is only tested, not sampled, so a renderbuffer is enough.
    f.GenRenderbuffers(1, &t->depth);
    f.BindRenderbuffer(GL_RENDERBUFFER, t->depth);
    f.RenderbufferStorage(GL_RENDERBUFFER, GL_DEPTH_COMPONENT24, width, height);
    f.GenFramebuffers(1, &t->framebuffer);
    f.BindFramebuffer(GL_FRAMEBUFFER, t->framebuffer);
    f.FramebufferTexture2D(GL_FRAMEBUFFER, GL_COLOR_ATTACHMENT0, GL_TEXTURE_2D, t->color, 0);
    f.FramebufferRenderbuffer(GL_FRAMEBUFFER, GL_DEPTH_ATTACHMENT, GL_RENDERBUFFER, t->depth);
    GLenum status = f.CheckFramebufferStatus(GL_FRAMEBUFFER);
    // Leaves the default framebuffer bound, not the one bound before the call. Code that is
    // drawing into a target must bind it again afterwards.
    f.BindFramebuffer(GL_FRAMEBUFFER, 0);
    if (status != GL_FRAMEBUFFER_COMPLETE) {
        log::Error("[Renderer::CreateRenderTarget] the {0}x{1} target is incomplete ({2:#x})", width, height,
                   static_cast<unsigned>(status));
        return nullptr;
    }
    return std::shared_ptr<RenderTarget>(new RenderTarget(std::move(t), width, height));
}

// rgba must hold width * height * 4 bytes, which cannot be checked here. The first row lands at v
// = 0, so an image stored from the top has its top edge there.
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
    // Without clamping, linear filtering at the border would mix in pixels from the opposite edge.
    f.TexParameteri(GL_TEXTURE_2D, GL_TEXTURE_WRAP_S, GL_CLAMP_TO_EDGE);
    f.TexParameteri(GL_TEXTURE_2D, GL_TEXTURE_WRAP_T, GL_CLAMP_TO_EDGE);
    return std::shared_ptr<Texture>(new Texture(std::move(t), width, height));
}

// Gives nullptr when the file cannot be read or when CreateTexture refuses its size. The pixels
// are needed only until that call returns, as glTexImage2D copies them.
std::shared_ptr<Texture> Renderer::LoadTexture(const std::string& path) {
    int width = 0, height = 0;
    std::vector<unsigned char> rgba;
    if (!png::Read(path, width, height, rgba))
        return nullptr;
    return CreateTexture(width, height, rgba.data());
}

}  // namespace platform
