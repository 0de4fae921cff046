/*
 * Draws the UI's canvases over the current framebuffer in as few GL calls as their stacking order
 * allows. Draw first turns the frame's items into vertices and batches, then joins the batches'
 * indices into one buffer, uploads both, and finally issues the batches in order, with meshes
 * between the graphics where they stand. Sprite pages, font textures and GPU meshes are cached by
 * id and carry over from frame to frame, while batches and vertex lists are refilled on each draw.
 * Creation, drawing and destruction all call GL and need its context to be current.
 */
#include "render/ui_pass.h"

#include <glm/glm.hpp>
#include <glm/gtc/type_ptr.hpp>

#include <algorithm>
#include <cmath>
#include <cstring>

#include "platform/log.h"
#include "platform/render.h"
#include "platform/ui/graphics.h"
#include "render/gpu_mesh.h"
#include "render/shaders.h"
#include "ui/frame.h"

// The single-file library is written for C; its C++ warnings are not ours to fix.
#pragma GCC diagnostic push
#pragma GCC diagnostic ignored "-Wmissing-field-initializers"
#pragma GCC diagnostic ignored "-Wunused-function"
#define STBRP_STATIC
#define STB_RECT_PACK_IMPLEMENTATION
#include <stb_rect_pack.h>
#pragma GCC diagnostic pop

namespace platform {

namespace {

using ui::detail::Frame;
using ui::detail::Item;

// Two programs share one vertex format: images (a sprite page, tinted) and text (a font's distance
// field, with an outline). Each reads only what it needs, which is what a software rasteriser pays for
// per pixel.
constexpr const char* ImageVertex = R"(
layout(location = 0) in vec2 aPosition;  // pixels, origin at the lower left
layout(location = 1) in vec2 aUv;
layout(location = 2) in vec4 aColor;
uniform vec2 uScreen;
out vec2 vUv;
out vec4 vColor;
void main() {
    vUv = aUv;
    vColor = aColor;
    gl_Position = vec4(aPosition / uScreen * 2.0 - 1.0, 0.0, 1.0);
}
)";

// A graphic without a sprite samples the white block of page 0, so the product is just its vertex
// color and it needs no program of its own.
constexpr const char* ImageFragment = R"(
in vec2 vUv;
in vec4 vColor;
uniform sampler2D uTexture;
out vec4 fragColor;
void main() {
    fragColor = texture(uTexture, vUv) * vColor;
}
)";

// Pixels become clip coordinates as in the image program: on a screen 800 wide, x = 200 gives 200
// / 800 * 2 - 1 = -0.5.
constexpr const char* TextVertex = R"(
layout(location = 0) in vec2 aPosition;
layout(location = 1) in vec2 aUv;
layout(location = 2) in vec4 aColor;
layout(location = 3) in vec4 aOutlineColor;
layout(location = 4) in vec2 aParams;  // y: outline width in field units
uniform vec2 uScreen;
out vec2 vUv;
out vec4 vColor;
out vec4 vOutlineColor;
out float vOutline;
void main() {
    vUv = aUv;
    vColor = aColor;
    vOutlineColor = aOutlineColor;
    vOutline = aParams.y;
    gl_Position = vec4(aPosition / uScreen * 2.0 - 1.0, 0.0, 1.0);
}
)";

constexpr const char* TextFragment = R"(
in vec2 vUv;
in vec4 vColor;
in vec4 vOutlineColor;
in float vOutline;
uniform sampler2D uTexture;
out vec4 fragColor;
void main() {
    float d = texture(uTexture, vUv).r;
    float w = max(fwidth(d) * 0.7, 0.002);
    float fill = smoothstep(0.5 - w, 0.5 + w, d);
    vec3 rgb = vColor.rgb;
    float a = fill * vColor.a;
    if (vOutline > 0.0) {
        float outline = smoothstep(0.5 - vOutline - w, 0.5 - vOutline + w, d);
        rgb = mix(vOutlineColor.rgb, vColor.rgb, fill);
        a = max(a, outline * vOutlineColor.a * vColor.a);
    }
    if (a <= 0.003) discard;
    fragColor = vec4(rgb, a);
}
)";

// One corner of a graphic, already in screen pixels with the origin at the lower left. Both
// graphics programs read it through the attribute layout that Init records, so a change here needs
// a matching change there and in the shaders.
struct Vertex {
    float x, y;
    float u, v;
    uint8_t color[4];
    uint8_t outline[4];
    float mode, outlineWidth;
};
// 16 bytes of floats, 8 of colors and 8 of floats: no padding between the fields.
static_assert(sizeof(Vertex) == 32);

struct Instance {  // the mesh shader's per-instance stream (locations 3 to 9)
    float model[16];
    float color[4];
    float stripe[4];
    // Stripe width, then 1 for unlit; the other two stay 0.
    float params[4];
};

// Clamps first, then rounds to the nearest step: 0.5 gives 127.5 + 0.5 = 128.
uint8_t Byte(float v) {
    return static_cast<uint8_t>(std::clamp(v, 0.0f, 1.0f) * 255.0f + 0.5f);
}

void PutBytes(uint8_t* out, Color c) {
    out[0] = Byte(c.r);
    out[1] = Byte(c.g);
    out[2] = Byte(c.b);
    out[3] = Byte(c.a);
}

// Not clamped, unlike PutBytes: mesh colors reach the shader as floats.
void PutFloats(float* out, Color c) {
    out[0] = c.r;
    out[1] = c.g;
    out[2] = c.b;
    out[3] = c.a;
}

// Returns 0 after logging the compiler's message, with the shader object already deleted. The
// preamble goes in front of the source as a separate string, so the sources above do not contain
// it.
GLuint Compile(const gl::Functions& f, GLenum kind, const char* name, const char* source) {
    GLuint shader = f.CreateShader(kind);
    const char* parts[] = {f.ShaderPreamble(), source};
    f.ShaderSource(shader, 2, parts, nullptr);
    f.CompileShader(shader);
    GLint ok = 0;
    f.GetShaderiv(shader, GL_COMPILE_STATUS, &ok);
    if (!ok) {
        char info[2048] = {};
        f.GetShaderInfoLog(shader, sizeof info, nullptr, info);
        log::Error("[UiPass] the {0} {1} shader does not compile: {2}", name,
                   kind == GL_VERTEX_SHADER ? "vertex" : "fragment", info);
        f.DeleteShader(shader);
        return 0;
    }
    return shader;
}

// Returns 0 if any step fails. The fragment shader is not tried once the vertex shader has failed,
// which keeps the log to the first cause.
GLuint Link(const gl::Functions& f, const char* name, const char* vertex, const char* fragment) {
    GLuint vs = Compile(f, GL_VERTEX_SHADER, name, vertex);
    GLuint fs = vs ? Compile(f, GL_FRAGMENT_SHADER, name, fragment) : 0;
    if (!vs || !fs) {
        if (vs)
            f.DeleteShader(vs);
        return 0;
    }
    GLuint program = f.CreateProgram();
    f.AttachShader(program, vs);
    f.AttachShader(program, fs);
    f.LinkProgram(program);
    // GL only marks attached shaders for deletion, so they live on until the program goes and
    // nobody has to remember them.
    f.DeleteShader(vs);
    f.DeleteShader(fs);
    GLint ok = 0;
    f.GetProgramiv(program, GL_LINK_STATUS, &ok);
    if (!ok) {
        char info[2048] = {};
        f.GetProgramInfoLog(program, sizeof info, nullptr, info);
        log::Error("[UiPass] the {0} shaders do not link: {1}", name, info);
        f.DeleteProgram(program);
        return 0;
    }
    return program;
}

constexpr int PageSize = 1024;  // sprite pages: RGBA, sprites packed with a two-texel extruded edge
constexpr int Extrude = 2;

}  // namespace

// Owns every GL object of the pass and the lists that Draw fills. It holds the function table by
// reference, so the table must outlive it.
struct UiPass::Impl {
    const gl::Functions& f;
    GLuint imageProgram = 0, textProgram = 0, meshProgram = 0;
    GLint uImageScreen = -1, uImageTexture = -1, uTextScreen = -1, uTextTexture = -1;
    GLint uMeshViewProjection = -1;
    GLuint vao = 0, vbo = 0, ebo = 0, instanceVbo = 0;

    // A sprite texture with its packer. The packer works inside `nodes`, so that vector must not
    // be resized once the packer has been set up.
    struct Page {
        GLuint texture = 0;
        int width = 0, height = 0;
        stbrp_context packer{};
        std::vector<stbrp_node> nodes;
    };
    std::vector<Page> pages;
    struct Placed {
        int page;
        float u0, v0, u1, v1;  // the sprite's own area (v down, rows from the top)
    };
    // Where each sprite id was placed. Entries stay until the pass is destroyed, so a sprite is
    // uploaded once and pixels changed later under the same id are not picked up.
    std::unordered_map<uint64_t, Placed> sprites;
    float whiteU = 0, whiteV = 0;  // a solid white texel of page 0

    struct FontTexture {
        GLuint texture = 0;
        // The atlas version last uploaded; the starting value stands for none yet.
        uint64_t version = ~0ull;
    };
    std::unordered_map<uint64_t, FontTexture> fonts;

    using GpuMesh = render_detail::GpuMesh;
    // Keyed by mesh id. An entry goes away in DropUnusedMeshes once nobody else holds its mesh.
    std::unordered_map<uint64_t, GpuMesh> meshes;

    /// Graphics that share a program, a texture and a clip, drawn with one call; or meshes drawn where
    /// they stand in the hierarchy. A graphic joins the latest batch of its kind unless something drawn
    /// after that batch overlaps it, so reordering never changes what is seen.
    struct Batch {
        enum class Kind : uint8_t { Images, Text, Meshes };
        Kind kind = Kind::Images;
        GLuint texture = 0;  // the sprite page or the font atlas
        int clip = -1;
        float scale = 1;                       // of the batch's canvas, for the clip
        float x0 = 0, y0 = 0, x1 = 0, y1 = 0;  // pixels covered by all of it, a quick first test
        struct Box {
            float x0, y0, x1, y1;
        };
        std::vector<Box> boxes;         // pixels covered by each of its graphics
        std::vector<uint32_t> indices;  // graphics: kept between frames
        size_t first = 0, count = 0;    // index range (graphics) or mesh items (meshes)
    };
    // Kept from frame to frame: a steady canvas draws without allocating.
    std::vector<Batch> batches;
    // Batches in use this frame. Those past the count are left over from busier frames and keep
    // their vectors' memory for reuse.
    size_t batchCount = 0;
    size_t openFrom = 0;  // batches before this one lie under a mesh and take no more graphics
    // Corners of all graphics of the frame in one list; batches refer to them through absolute
    // indices.
    std::vector<Vertex> vertices;
    std::vector<uint32_t> indices;
    // Points into the frame's items, so the entries are good only during the Draw call that
    // collected them.
    std::vector<const Item*> meshItems;

    explicit Impl(const gl::Functions& functions) : f(functions) {}
    ~Impl();
    bool Init();
    int NewPage(int width, int height);
    const Placed* Place(const ui::Sprite& sprite);
    GLuint FontTextureOf(ui::FontAsset& font);
    GpuMesh* Upload(const std::shared_ptr<const Mesh>& mesh);
    void DropUnusedMeshes();
    Batch& NewBatch(Batch::Kind kind, GLuint texture, int clip, float scale);
    Batch& BatchFor(Batch::Kind kind, GLuint texture, int clip, float scale, float x0, float y0, float x1,
                    float y1);
    /// Records that `b` now also covers the box (pixels).
    static void Cover(Batch& b, float x0, float y0, float x1, float y1);
    void AddGraphic(const Item& item, float scale);
    void AddCaret(const Item& item, float scale);
    void DrawGraphics(const Batch& batch, int width, int height, FrameStats& stats);
    void DrawMeshes(const Batch& batch, int width, int height, FrameStats& stats);
    void Scissor(const Batch& batch, int width, int height);
    // Borrowed from Draw's argument so that Scissor can look up clips; to be used only while Draw
    // runs.
    const Frame* frame = nullptr;
};

// Also runs when Init stopped halfway. GL ignores the name 0 when deleting textures, buffers and
// vertex arrays, so members that were never created do no harm.
UiPass::Impl::~Impl() {
    for (Page& p : pages) f.DeleteTextures(1, &p.texture);
    for (auto& [id, t] : fonts) f.DeleteTextures(1, &t.texture);
    for (auto& [id, m] : meshes) {
        f.DeleteVertexArrays(1, &m.vao);
        f.DeleteBuffers(1, &m.vbo);
        f.DeleteBuffers(1, &m.ebo);
    }
    GLuint buffers[] = {vbo, ebo, instanceVbo};
    f.DeleteBuffers(3, buffers);
    f.DeleteVertexArrays(1, &vao);
    for (GLuint p : {imageProgram, textProgram, meshProgram})
        if (p)
            f.DeleteProgram(p);
}

// Has to succeed before anything else is called. It builds the programs, records the vertex layout
// in `vao` and creates page 0. On false the caller drops the whole Impl, whose destructor frees
// what was made so far.
bool UiPass::Impl::Init() {
    imageProgram = Link(f, "UI image", ImageVertex, ImageFragment);
    textProgram = Link(f, "UI text", TextVertex, TextFragment);
    meshProgram = Link(f, "UI mesh", shaders::MeshVertex, shaders::MeshFragment);
    if (!imageProgram || !textProgram || !meshProgram)
        return false;
    uImageScreen = f.GetUniformLocation(imageProgram, "uScreen");
    uImageTexture = f.GetUniformLocation(imageProgram, "uTexture");
    uTextScreen = f.GetUniformLocation(textProgram, "uScreen");
    uTextTexture = f.GetUniformLocation(textProgram, "uTexture");
    uMeshViewProjection = f.GetUniformLocation(meshProgram, "uViewProjection");

    f.GenVertexArrays(1, &vao);
    f.GenBuffers(1, &vbo);
    f.GenBuffers(1, &ebo);
    f.GenBuffers(1, &instanceVbo);
    f.BindVertexArray(vao);
    // An attribute pointer remembers the buffer bound at the time of the call, so vbo is bound
    // before the layout is described.
    f.BindBuffer(GL_ARRAY_BUFFER, vbo);
    const GLsizei stride = sizeof(Vertex);
    f.EnableVertexAttribArray(0);
    f.VertexAttribPointer(0, 2, GL_FLOAT, GL_FALSE, stride,
                          reinterpret_cast<const void*>(offsetof(Vertex, x)));
    f.EnableVertexAttribArray(1);
    f.VertexAttribPointer(1, 2, GL_FLOAT, GL_FALSE, stride,
                          reinterpret_cast<const void*>(offsetof(Vertex, u)));
    // The colors are bytes that GL normalises, so 255 arrives in the shader as 1.0.
    f.EnableVertexAttribArray(2);
    f.VertexAttribPointer(2, 4, GL_UNSIGNED_BYTE, GL_TRUE, stride,
                          reinterpret_cast<const void*>(offsetof(Vertex, color)));
    f.EnableVertexAttribArray(3);
    f.VertexAttribPointer(3, 4, GL_UNSIGNED_BYTE, GL_TRUE, stride,
                          reinterpret_cast<const void*>(offsetof(Vertex, outline)));
    f.EnableVertexAttribArray(4);
    f.VertexAttribPointer(4, 2, GL_FLOAT, GL_FALSE, stride,
                          reinterpret_cast<const void*>(offsetof(Vertex, mode)));
    // The index buffer binding is stored in the vertex array. Bound while `vao` is current, it
    // comes back whenever `vao` is bound.
    f.BindBuffer(GL_ELEMENT_ARRAY_BUFFER, ebo);
    f.BindVertexArray(0);

    // page 0 starts with a solid white block for images without a sprite
    const int page = NewPage(PageSize, PageSize);
    // Page 0 is still empty here, so a block of 8 by 8 has room.
    stbrp_rect r{};
    r.w = 8;
    r.h = 8;
    stbrp_pack_rects(&pages[static_cast<size_t>(page)].packer, &r, 1);
    const std::vector<unsigned char> white(8 * 8 * 4, 255);
    f.BindTexture(GL_TEXTURE_2D, pages[0].texture);
    f.PixelStorei(GL_UNPACK_ALIGNMENT, 1);
    f.TexSubImage2D(GL_TEXTURE_2D, 0, r.x, r.y, 8, 8, GL_RGBA, GL_UNSIGNED_BYTE, white.data());
    // The middle of the block, four texels from its edges, so linear filtering reads white on all
    // sides.
    whiteU = (static_cast<float>(r.x) + 4.0f) / PageSize;
    whiteV = (static_cast<float>(r.y) + 4.0f) / PageSize;

    // GL keeps errors until they are asked for, so one check at the end covers all the calls
    // above.
    GLenum error = f.GetError();
    if (error != GL_NO_ERROR) {
        log::Error("[UiPass] GL error {0:#x} while setting up", static_cast<unsigned>(error));
        return false;
    }
    return true;
}

// Returns an index and not a reference, because `pages` may move its elements when it grows. The
// texture's contents are undefined until a sprite is written into it, and it is left bound.
int UiPass::Impl::NewPage(int width, int height) {
    Page p;
    p.width = width;
    p.height = height;
    // With at least as many nodes as the page is wide, the packer does not have to round widths
    // up.
    p.nodes.resize(static_cast<size_t>(width));
    stbrp_init_target(&p.packer, width, height, p.nodes.data(), width);
    f.GenTextures(1, &p.texture);
    f.BindTexture(GL_TEXTURE_2D, p.texture);
    f.TexImage2D(GL_TEXTURE_2D, 0, GL_RGBA8, width, height, 0, GL_RGBA, GL_UNSIGNED_BYTE, nullptr);
    f.TexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MIN_FILTER, GL_LINEAR);
    f.TexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MAG_FILTER, GL_LINEAR);
    f.TexParameteri(GL_TEXTURE_2D, GL_TEXTURE_WRAP_S, GL_CLAMP_TO_EDGE);
    f.TexParameteri(GL_TEXTURE_2D, GL_TEXTURE_WRAP_T, GL_CLAMP_TO_EDGE);
    pages.push_back(std::move(p));
    // the nodes moved with the page; the packer must point at their new place
    Page& placed = pages.back();
    stbrp_init_target(&placed.packer, width, height, placed.nodes.data(), width);
    return static_cast<int>(pages.size()) - 1;
}

// Gives the sprite's place in the pages, packing and uploading it the first time its id is seen. A
// sprite of 30 by 20 takes up 34 by 24 texels with its border; packed at x = 100, its own area
// runs from u = 102 / 1024 to 132 / 1024. The sprite must have at least one pixel and four bytes
// per pixel. The returned pointer survives later insertions, since an unordered_map does not move
// its elements.
const UiPass::Impl::Placed* UiPass::Impl::Place(const ui::Sprite& sprite) {
    if (auto it = sprites.find(sprite.Id()); it != sprites.end())
        return &it->second;
    const int w = sprite.Width(), h = sprite.Height();
    const int pw = w + 2 * Extrude, ph = h + 2 * Extrude;
    int page = -1;
    stbrp_rect r{};
    r.w = pw;
    r.h = ph;
    if (pw <= PageSize && ph <= PageSize) {
        // Takes the first page with room, so gaps in older pages are filled before a new texture
        // is made. A texture more means batches that cannot be joined.
        for (size_t i = 0; i < pages.size() && page < 0; ++i) {
            if (pages[i].width != PageSize)
                continue;  // a page of one large sprite
            stbrp_pack_rects(&pages[i].packer, &r, 1);
            if (r.was_packed)
                page = static_cast<int>(i);
        }
        if (page < 0) {
            page = NewPage(PageSize, PageSize);
            stbrp_pack_rects(&pages[static_cast<size_t>(page)].packer, &r, 1);
        }
    } else {
        page = NewPage(pw, ph);
        r.x = 0;
        r.y = 0;
    }
    // the picture with its edge repeated outwards, so filtering never reads a neighbour
    std::vector<unsigned char> padded(static_cast<size_t>(pw) * static_cast<size_t>(ph) * 4);
    const std::vector<unsigned char>& src = sprite.Pixels();
    for (int y = 0; y < ph; ++y) {
        // Rows of the border map to the nearest row of the picture: with h = 20, rows 0 and 1 copy
        // row 0, and rows 22 and 23 copy row 19.
        const int sy = std::clamp(y - Extrude, 0, h - 1);
        for (int x = 0; x < pw; ++x) {
            const int sx = std::clamp(x - Extrude, 0, w - 1);
            std::memcpy(
                &padded[(static_cast<size_t>(y) * static_cast<size_t>(pw) + static_cast<size_t>(x)) * 4],
                &src[(static_cast<size_t>(sy) * static_cast<size_t>(w) + static_cast<size_t>(sx)) * 4], 4);
        }
    }
    const Page& p = pages[static_cast<size_t>(page)];
    f.BindTexture(GL_TEXTURE_2D, p.texture);
    f.PixelStorei(GL_UNPACK_ALIGNMENT, 1);
    f.TexSubImage2D(GL_TEXTURE_2D, 0, r.x, r.y, pw, ph, GL_RGBA, GL_UNSIGNED_BYTE, padded.data());
    // The stored area leaves out the border, which exists only for the filter to read.
    Placed placed{page, static_cast<float>(r.x + Extrude) / static_cast<float>(p.width),
                  static_cast<float>(r.y + Extrude) / static_cast<float>(p.height),
                  static_cast<float>(r.x + Extrude + w) / static_cast<float>(p.width),
                  static_cast<float>(r.y + Extrude + h) / static_cast<float>(p.height)};
    return &sprites.emplace(sprite.Id(), placed).first->second;
}

// Gives the font's texture, brought up to date with the glyphs asked for so far. Draw collects all
// its items before it draws any, so glyphs baked for a later text are in the texture by the time
// an earlier batch is drawn.
GLuint UiPass::Impl::FontTextureOf(ui::FontAsset& font) {
    FontTexture& t = fonts[font.Id()];
    if (!t.texture) {
        f.GenTextures(1, &t.texture);
        f.BindTexture(GL_TEXTURE_2D, t.texture);
        f.TexImage2D(GL_TEXTURE_2D, 0, GL_R8, font.AtlasSize(), font.AtlasSize(), 0, GL_RED, GL_UNSIGNED_BYTE,
                     nullptr);
        f.TexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MIN_FILTER, GL_LINEAR);
        f.TexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MAG_FILTER, GL_LINEAR);
        f.TexParameteri(GL_TEXTURE_2D, GL_TEXTURE_WRAP_S, GL_CLAMP_TO_EDGE);
        f.TexParameteri(GL_TEXTURE_2D, GL_TEXTURE_WRAP_T, GL_CLAMP_TO_EDGE);
    }
    // Must come before the version is compared, so that glyphs baked now are part of this upload.
    font.BakePending();
    if (t.version != font.AtlasVersion() && !font.AtlasPixels().empty()) {
        f.BindTexture(GL_TEXTURE_2D, t.texture);
        // Rows have one byte per texel. With GL's default alignment of 4, an atlas whose size is
        // not a multiple of 4 would be read skewed.
        f.PixelStorei(GL_UNPACK_ALIGNMENT, 1);
        f.TexSubImage2D(GL_TEXTURE_2D, 0, 0, 0, font.AtlasSize(), font.AtlasSize(), GL_RED, GL_UNSIGNED_BYTE,
                        font.AtlasPixels().data());
        t.version = font.AtlasVersion();
    }
    return t.texture;
}

// Makes the GPU copy the first time a mesh id is seen. The mesh must not be null; DrawMeshes
// checks that before the call.
UiPass::Impl::GpuMesh* UiPass::Impl::Upload(const std::shared_ptr<const Mesh>& m) {
    if (auto it = meshes.find(m->Id()); it != meshes.end())
        return &it->second;
    return &meshes.emplace(m->Id(), render_detail::UploadMesh(f, m)).first->second;
}

// Frees the GPU copies of meshes that no longer exist. Draw calls it before collecting anything,
// when no pointer into the map is in use.
void UiPass::Impl::DropUnusedMeshes() {
    for (auto it = meshes.begin(); it != meshes.end();) {
        if (it->second.source.expired()) {
            f.DeleteVertexArrays(1, &it->second.vao);
            f.DeleteBuffers(1, &it->second.vbo);
            f.DeleteBuffers(1, &it->second.ebo);
            // Erasing invalidates the iterator, so the loop goes on from the one that erase
            // returns.
            it = meshes.erase(it);
        } else {
            ++it;
        }
    }
}

// Takes the next batch slot and resets it, reusing the vectors of an earlier frame. The reference
// is good until the next call, which may move the batches.
UiPass::Impl::Batch& UiPass::Impl::NewBatch(Batch::Kind kind, GLuint texture, int clip, float scale) {
    if (batchCount == batches.size())
        batches.emplace_back();
    Batch& b = batches[batchCount++];
    b.kind = kind;
    b.texture = texture;
    b.clip = clip;
    b.scale = scale;
    // An inside-out box: it overlaps nothing, and the first Cover replaces it with real bounds.
    b.x0 = b.y0 = 1e30f;
    b.x1 = b.y1 = -1e30f;
    b.indices.clear();
    b.boxes.clear();
    b.first = b.count = 0;
    return b;
}

// Searches from the newest batch down for one of the same kind, texture, clip and scale. Passing
// over a batch is harmless while the new box overlaps none of its graphics, as their order cannot
// be seen. Take an image, a text and a second image from the same page: if the second image misses
// the text it joins the first, making two draw calls; if it touches the text it needs a third
// batch on top.
UiPass::Impl::Batch& UiPass::Impl::BatchFor(Batch::Kind kind, GLuint texture, int clip, float scale, float x0,
                                            float y0, float x1, float y1) {
    // The test comes before the decrement, so an empty range ends at once and the unsigned index
    // does not wrap inside the loop.
    for (size_t i = batchCount; i-- > openFrom;) {
        Batch& b = batches[i];
        if (b.kind == kind && b.texture == texture && b.clip == clip && b.scale == scale)
            return b;
        // The shared bounds are tested first; the list of single boxes is walked only when those
        // overlap. Boxes that merely share an edge do not count as overlapping.
        if (b.x0 < x1 && x0 < b.x1 && b.y0 < y1 && y0 < b.y1)
            for (const Batch::Box& o : b.boxes)
                if (o.x0 < x1 && x0 < o.x1 && o.y0 < y1 && y0 < o.y1)
                    return NewBatch(kind, texture, clip, scale);  // it is drawn over this one: stay above it
    }
    return NewBatch(kind, texture, clip, scale);
}

// Keeps the outer bounds equal to the union of the boxes. BatchFor skips the list on the strength
// of those bounds, so a box left out of them could be drawn over in the wrong order.
void UiPass::Impl::Cover(Batch& b, float x0, float y0, float x1, float y1) {
    b.x0 = std::min(b.x0, x0);
    b.y0 = std::min(b.y0, y0);
    b.x1 = std::max(b.x1, x1);
    b.y1 = std::max(b.y1, y1);
    b.boxes.push_back({x0, y0, x1, y1});
}

// Turns one graphic into screen-space vertices and adds its triangles to a batch. The corners are
// computed first because the choice of batch depends on the box they cover. Graphics with no
// geometry or almost no alpha leave before any font or sprite is looked up, so they cause no
// baking or upload.
void UiPass::Impl::AddGraphic(const Item& item, float scale) {
    const ui::Graphic& g = *item.graphic;
    const auto& src = g.Vertices().Vertices();
    const auto& srcIndices = g.Vertices().Indices();
    if (src.empty() || srcIndices.empty())
        return;
    const Color tint = g.color;
    const float alpha = tint.a * item.alpha;
    if (alpha <= 0.001f)
        return;
    GLuint texture = 0;
    const Placed* placed = nullptr;
    ui::FontAsset* fontAsset = g.DrawnFont();
    if (fontAsset) {
        texture = FontTextureOf(*fontAsset);
    } else if (const ui::Sprite* sprite = g.DrawnSprite()) {
        placed = Place(*sprite);
        texture = pages[static_cast<size_t>(placed->page)].texture;
    } else {
        texture = pages[0].texture;  // the white block
    }
    // The graphic's indices count from its own first vertex; adding this makes them valid in the
    // frame's shared list.
    const auto base = static_cast<uint32_t>(vertices.size());
    // Turns the outline width into field units, as the text shader expects. A width of 0.05 at a
    // baked size of 40 is 2 baked pixels; with a spread of 0.1 per pixel that is 0.2.
    const float outline = fontAsset && g.OutlineWidth() > 0
                              ? g.OutlineWidth() * fontAsset->BakedSize() * fontAsset->Spread()
                              : 0.0f;
    uint8_t outlineColor[4];
    PutBytes(outlineColor, g.OutlineColor());
    float x0 = 1e30f, y0 = 1e30f, x1 = -1e30f, y1 = -1e30f;
    // own space -> screen pixels; the canvas is seen straight on, so only x and y of the result matter
    const glm::mat4& m = item.matrix;
    // glm stores columns first, so m[3] is the translation. The canvas scale is multiplied in once
    // here instead of for each vertex.
    const float ax = m[0][0] * scale, ay = m[0][1] * scale, bx = m[1][0] * scale, by = m[1][1] * scale;
    const float cx = m[2][0] * scale, cy = m[2][1] * scale, tx = m[3][0] * scale, ty = m[3][1] * scale;
    const float tr = tint.r, tg = tint.g, tb = tint.b;
    for (const ui::CanvasVertex& v : src) {
        Vertex out{};
        out.x = ax * v.position.x + bx * v.position.y + cx * v.position.z + tx;
        out.y = ay * v.position.x + by * v.position.y + cy * v.position.z + ty;
        x0 = std::min(x0, out.x);
        y0 = std::min(y0, out.y);
        x1 = std::max(x1, out.x);
        y1 = std::max(y1, out.y);
        if (fontAsset) {
            out.u = v.uv.x;
            out.v = v.uv.y;
            out.mode = 1;
        } else if (placed) {
            // Maps the sprite's 0 to 1 range onto its area of the page: uv.y = 0 lands on v1, the
            // bottom row of the picture, and uv.y = 1 on v0, the top row.
            out.u = placed->u0 + v.uv.x * (placed->u1 - placed->u0);
            out.v = placed->v1 - v.uv.y * (placed->v1 - placed->v0);  // uv's v is up; the page's rows go down
        } else {
            out.u = whiteU;
            out.v = whiteV;
        }
        // Vertex color times the graphic's tint; `alpha` already contains both the tint's alpha
        // and the item's.
        PutBytes(out.color, Color(v.color.r * tr, v.color.g * tg, v.color.b * tb, v.color.a * alpha));
        std::memcpy(out.outline, outlineColor, 4);
        out.outlineWidth = outline;
        vertices.push_back(out);
    }
    Batch& b = BatchFor(fontAsset ? Batch::Kind::Text : Batch::Kind::Images, texture, item.clip, scale, x0,
                        y0, x1, y1);
    for (uint32_t i : srcIndices) b.indices.push_back(base + i);
    Cover(b, x0, y0, x1, y1);
}

// Draws the item's rectangle in a plain color. It samples the white block of page 0, so it can
// share a batch with images from that page.
void UiPass::Impl::AddCaret(const Item& item, float scale) {
    if (item.alpha * item.color.a <= 0.001f)
        return;
    const auto base = static_cast<uint32_t>(vertices.size());
    const ui::Rect& r = item.rect;
    // Lower left, upper left, upper right, lower right; the six indices below split this into two
    // triangles along the diagonal from the first corner to the third.
    const Vector2 corners[] = {{r.x, r.y}, {r.x, r.YMax()}, {r.XMax(), r.YMax()}, {r.XMax(), r.y}};
    float x0 = 1e30f, y0 = 1e30f, x1 = -1e30f, y1 = -1e30f;
    for (Vector2 c : corners) {
        const glm::vec4 p = item.matrix * glm::vec4(c.x, c.y, 0.0f, 1.0f);
        Vertex out{};
        out.x = p.x * scale;
        out.y = p.y * scale;
        x0 = std::min(x0, out.x);
        y0 = std::min(y0, out.y);
        x1 = std::max(x1, out.x);
        y1 = std::max(y1, out.y);
        out.u = whiteU;
        out.v = whiteV;
        Color col = item.color;
        col.a *= item.alpha;
        PutBytes(out.color, col);
        vertices.push_back(out);
    }
    Batch& b = BatchFor(Batch::Kind::Images, pages[0].texture, item.clip, scale, x0, y0, x1, y1);
    b.indices.insert(b.indices.end(), {base, base + 1, base + 2, base + 2, base + 3, base});
    Cover(b, x0, y0, x1, y1);
}

// Limits drawing to the batch's clip; a negative index means no clip. Edges are rounded outwards
// so that partly covered pixels stay: at scale 1.5, 10.4 to 20.2 becomes 15.6 to 30.3 and so 15 to
// 31. An empty clip gives size 0, because GL rejects negative sizes.
void UiPass::Impl::Scissor(const Batch& batch, int width, int height) {
    if (batch.clip < 0) {
        f.Disable(GL_SCISSOR_TEST);
        return;
    }
    const ui::detail::Clip& c = frame->clips[static_cast<size_t>(batch.clip)];
    const int x0 = std::clamp(static_cast<int>(std::floor(c.x0 * batch.scale)), 0, width);
    const int y0 = std::clamp(static_cast<int>(std::floor(c.y0 * batch.scale)), 0, height);
    const int x1 = std::clamp(static_cast<int>(std::ceil(c.x1 * batch.scale)), 0, width);
    const int y1 = std::clamp(static_cast<int>(std::ceil(c.y1 * batch.scale)), 0, height);
    f.Enable(GL_SCISSOR_TEST);
    f.Scissor(x0, y0, std::max(0, x1 - x0), std::max(0, y1 - y0));
}

// Relies on Draw having uploaded the buffers and set blending on and depth testing off, a state
// that DrawMeshes puts back when it is done.
void UiPass::Impl::DrawGraphics(const Batch& batch, int width, int height, FrameStats& stats) {
    if (batch.count == 0)
        return;
    Scissor(batch, width, height);
    const bool text = batch.kind == Batch::Kind::Text;
    f.UseProgram(text ? textProgram : imageProgram);
    f.Uniform2f(text ? uTextScreen : uImageScreen, static_cast<float>(width), static_cast<float>(height));
    f.Uniform1i(text ? uTextTexture : uImageTexture, 0);
    f.ActiveTexture(GL_TEXTURE0);
    f.BindTexture(GL_TEXTURE_2D, batch.texture);
    f.BindVertexArray(vao);
    // With a bound index buffer the last argument is a byte offset, so a first index of 300
    // becomes 1200.
    f.DrawElements(GL_TRIANGLES, static_cast<GLsizei>(batch.count), GL_UNSIGNED_INT,
                   reinterpret_cast<const void*>(batch.first * sizeof(uint32_t)));
    ++stats.drawCalls;
    stats.triangles += static_cast<int>(batch.count / 3);
}

// Draws a run of mesh items with their own depth testing. It uses the depth buffer that Draw
// cleared before the first run, and at the end returns to the state DrawGraphics needs.
void UiPass::Impl::DrawMeshes(const Batch& run, int width, int height, FrameStats& stats) {
    Scissor(run, width, height);
    // canvas pixels with a depth range far beyond any model: x and y to the screen, z to depth
    constexpr float DepthRange = 50000.0f;
    // Maps 0 to width onto -1 to 1, so x = 600 on a width of 800 gives 0.5. A z of 50000 maps to
    // 1, and smaller z is nearer, which fits the GL_LEQUAL test below.
    glm::mat4 projection(1.0f);
    projection[0][0] = 2.0f / static_cast<float>(width);
    projection[1][1] = 2.0f / static_cast<float>(height);
    projection[2][2] = 1.0f / DepthRange;
    projection[3][0] = -1.0f;
    projection[3][1] = -1.0f;
    f.UseProgram(meshProgram);
    f.UniformMatrix4fv(uMeshViewProjection, 1, GL_FALSE, glm::value_ptr(projection));
    const glm::vec3 light =
        glm::normalize(glm::vec3(0.35f, -0.55f, 0.75f));  // into the screen, from the upper left
    f.Uniform3f(f.GetUniformLocation(meshProgram, "uLightDirection"), light.x, light.y, light.z);
    f.Uniform3f(f.GetUniformLocation(meshProgram, "uLightColor"), 0.75f, 0.75f, 0.72f);
    f.Uniform3f(f.GetUniformLocation(meshProgram, "uAmbient"), 0.5f, 0.52f, 0.56f);
    f.Uniform3f(f.GetUniformLocation(meshProgram, "uCameraPosition"), 0, 0, -DepthRange);
    f.Uniform3f(f.GetUniformLocation(meshProgram, "uFogColor"), 0, 0, 0);
    f.Uniform3f(f.GetUniformLocation(meshProgram, "uFog"), 0, 1, 0);
    f.Enable(GL_DEPTH_TEST);
    f.DepthFunc(GL_LEQUAL);
    f.FrontFace(GL_CW);  // canvas space keeps the world's handedness: x right, y up, z into the screen
    f.CullFace(GL_BACK);

    const float scale = run.scale;
    const glm::mat4 toPixels = glm::scale(glm::mat4(1.0f), glm::vec3(scale, scale, scale));
    // opaque instances first with depth writes, then see-through ones blended over them
    for (int pass = 0; pass < 2; ++pass) {
        const bool seeThrough = pass == 1;
        // See-through meshes are still tested against the opaque ones but write no depth, so one
        // does not cut away another that is drawn after it.
        f.DepthMask(seeThrough ? GL_FALSE : GL_TRUE);
        if (seeThrough) {
            f.Enable(GL_BLEND);
            f.BlendFuncSeparate(GL_SRC_ALPHA, GL_ONE_MINUS_SRC_ALPHA, GL_ONE, GL_ONE_MINUS_SRC_ALPHA);
        } else {
            f.Disable(GL_BLEND);
        }
        for (size_t i = run.first; i < run.first + run.count; ++i) {
            const Item& item = *meshItems[i];
            const MeshRenderer& r = *item.mesh;
            const float alpha = r.material.color.a * item.alpha;
            // Puts each item in exactly one pass: an alpha of 0.999 or more counts as opaque and
            // 0.5 waits for the second pass. Items that can hardly be seen are skipped in both.
            if ((alpha < 0.999f) != seeThrough || alpha <= 0.001f)
                continue;
            // The local shared pointer keeps the mesh alive while it is uploaded and drawn.
            std::shared_ptr<const Mesh> m = r.ResolvedMesh();
            if (!m || m->TriangleCount() == 0)
                continue;
            GpuMesh* g = Upload(m);
            Instance in{};
            // The item's matrix is applied first, then the canvas scale, as AddGraphic does for
            // its vertices.
            const glm::mat4 model = toPixels * item.matrix;
            std::copy_n(glm::value_ptr(model), 16, in.model);
            Color c = r.material.color;
            c.a = alpha;
            PutFloats(in.color, c);
            PutFloats(in.stripe, r.material.stripeColor);
            in.params[0] = r.material.stripeWidth;
            in.params[1] = r.material.unlit ? 1.0f : 0.0f;
            f.BindBuffer(GL_ARRAY_BUFFER, instanceVbo);
            // Giving the buffer new storage for each mesh leaves the data of draws already issued
            // intact.
            f.BufferData(GL_ARRAY_BUFFER, sizeof(Instance), &in, GL_STREAM_DRAW);
            // Custom meshes are shown from both sides; the other kinds have their back faces
            // culled.
            if (r.kind == MeshKind::Custom)
                f.Disable(GL_CULL_FACE);
            else
                f.Enable(GL_CULL_FACE);
            f.BindVertexArray(g->vao);
            f.BindBuffer(GL_ARRAY_BUFFER, instanceVbo);
            // A matrix attribute takes one location per column: locations 3 to 6, 16 bytes apart.
            // These pointers are stored in the mesh's vertex array and refer to instanceVbo, which
            // must be bound here.
            for (GLuint column = 0; column < 4; ++column)
                f.VertexAttribPointer(3 + column, 4, GL_FLOAT, GL_FALSE, sizeof(Instance),
                                      reinterpret_cast<const void*>(column * 4 * sizeof(float)));
            f.VertexAttribPointer(7, 4, GL_FLOAT, GL_FALSE, sizeof(Instance),
                                  reinterpret_cast<const void*>(offsetof(Instance, color)));
            f.VertexAttribPointer(8, 4, GL_FLOAT, GL_FALSE, sizeof(Instance),
                                  reinterpret_cast<const void*>(offsetof(Instance, stripe)));
            f.VertexAttribPointer(9, 4, GL_FLOAT, GL_FALSE, sizeof(Instance),
                                  reinterpret_cast<const void*>(offsetof(Instance, params)));
            f.DrawElementsInstanced(GL_TRIANGLES, g->indexCount, GL_UNSIGNED_INT, nullptr, 1);
            ++stats.drawCalls;
            stats.triangles += g->triangles;
            ++stats.meshInstances;
        }
    }
    // Back to the state for flat graphics, since the next batch may be images or text.
    f.BindVertexArray(0);
    f.Disable(GL_DEPTH_TEST);
    f.DepthMask(GL_FALSE);
    f.Disable(GL_CULL_FACE);
    f.Enable(GL_BLEND);
    f.BlendFuncSeparate(GL_SRC_ALPHA, GL_ONE_MINUS_SRC_ALPHA, GL_ONE, GL_ONE_MINUS_SRC_ALPHA);
}

// Returns null when a shader or the GL setup fails; the reason is already in the log and the
// half-built Impl cleans up after itself.
std::unique_ptr<UiPass> UiPass::Create(const gl::Functions& f) {
    auto impl = std::make_unique<Impl>(f);
    if (!impl->Init())
        return nullptr;
    return std::unique_ptr<UiPass>(new UiPass(std::move(impl)));
}

UiPass::UiPass(std::unique_ptr<Impl> impl) : impl_(std::move(impl)) {}
// Defined here because deleting Impl through unique_ptr needs its full definition.
UiPass::~UiPass() = default;

// Collects, uploads and draws in that order, because the buffers and font textures must be
// complete before the first draw call. Leaves blending on and depth testing, depth writes and
// culling off; the caller's GL state is not restored.
void UiPass::Draw(const Frame& frame, int width, int height, FrameStats& stats) {
    Impl& p = *impl_;
    // Done before the early return, so GPU memory is released even when there is nothing to draw.
    p.DropUnusedMeshes();
    if (frame.items.empty() || width <= 0 || height <= 0)
        return;
    p.frame = &frame;
    p.vertices.clear();
    p.indices.clear();
    p.meshItems.clear();
    p.batchCount = 0;
    p.openFrom = 0;
    for (const ui::detail::CanvasEntry& canvas : frame.canvases) {
        p.openFrom = p.batchCount;  // a canvas drawn later stays above every earlier one
        for (size_t i = canvas.firstItem; i < canvas.firstItem + canvas.itemCount; ++i) {
            const Item& item = frame.items[i];
            switch (item.kind) {
                case Item::Kind::Graphic:
                    p.AddGraphic(item, canvas.scale);
                    break;
                case Item::Kind::Caret:
                    p.AddCaret(item, canvas.scale);
                    break;
                case Item::Kind::Mesh: {
                    Impl::Batch* last = p.batchCount > 0 ? &p.batches[p.batchCount - 1] : nullptr;
                    // A mesh joins only the very last batch, unlike graphics. That keeps the
                    // batch's items side by side in meshItems, where `first` and `count` describe
                    // them.
                    if (!last || last->kind != Impl::Batch::Kind::Meshes || last->clip != item.clip ||
                        last->scale != canvas.scale) {
                        last = &p.NewBatch(Impl::Batch::Kind::Meshes, 0, item.clip, canvas.scale);
                        last->first = p.meshItems.size();
                    }
                    p.meshItems.push_back(&item);
                    ++last->count;
                    p.openFrom = p.batchCount;  // graphics after a mesh are drawn after it
                    break;
                }
            }
        }
    }
    // Everything was empty or too transparent to see, so GL is left untouched.
    if (p.batchCount == 0)
        return;
    // one index buffer: every graphics batch's triangles, batch after batch
    for (size_t i = 0; i < p.batchCount; ++i) {
        Impl::Batch& b = p.batches[i];
        if (b.kind == Impl::Batch::Kind::Meshes)
            continue;
        // Known only now, because a batch can gain graphics until the last item is collected. Mesh
        // batches already hold their range of meshItems in the same two fields.
        b.first = p.indices.size();
        b.count = b.indices.size();
        p.indices.insert(p.indices.end(), b.indices.begin(), b.indices.end());
    }

    const gl::Functions& f = p.f;
    f.Viewport(0, 0, width, height);
    // Bound before the index buffer, whose binding belongs to whichever vertex array is current.
    f.BindVertexArray(p.vao);
    f.BindBuffer(GL_ARRAY_BUFFER, p.vbo);
    f.BufferData(GL_ARRAY_BUFFER, static_cast<GLsizeiptr>(p.vertices.size() * sizeof(Vertex)),
                 p.vertices.data(), GL_STREAM_DRAW);
    f.BindBuffer(GL_ELEMENT_ARRAY_BUFFER, p.ebo);
    f.BufferData(GL_ELEMENT_ARRAY_BUFFER, static_cast<GLsizeiptr>(p.indices.size() * sizeof(uint32_t)),
                 p.indices.data(), GL_STREAM_DRAW);
    f.BindVertexArray(0);
    f.Disable(GL_DEPTH_TEST);
    f.DepthMask(GL_FALSE);
    f.Disable(GL_CULL_FACE);
    f.Enable(GL_BLEND);
    // Color blends as usual, while alpha adds up as coverage: 0.5 drawn over 0.5 gives 0.5 + 0.5 *
    // 0.5 = 0.75. The color factors used for alpha as well would leave it at 0.5.
    f.BlendFuncSeparate(GL_SRC_ALPHA, GL_ONE_MINUS_SRC_ALPHA, GL_ONE, GL_ONE_MINUS_SRC_ALPHA);
    bool depthCleared = false;
    for (size_t i = 0; i < p.batchCount; ++i) {
        const Impl::Batch& b = p.batches[i];
        if (b.kind != Impl::Batch::Kind::Meshes) {
            p.DrawGraphics(b, width, height, stats);
            continue;
        }
        // Cleared once, and only if the frame has meshes, so later mesh batches are tested against
        // the depth of earlier ones. glClear obeys the scissor box and the depth mask, so both are
        // set first.
        if (!depthCleared) {
            // the UI's meshes meet each other, never the world behind the canvas
            f.Disable(GL_SCISSOR_TEST);
            f.DepthMask(GL_TRUE);
            f.Clear(GL_DEPTH_BUFFER_BIT);
            depthCleared = true;
        }
        p.DrawMeshes(b, width, height, stats);
    }
    f.Disable(GL_SCISSOR_TEST);
    f.BindVertexArray(0);
    p.frame = nullptr;
}

}  // namespace platform
