// UI fonts: glyph metrics on first use, places in a distance-field atlas packed as glyphs arrive, and
// their pixels drawn only when a renderer asks.
#include <algorithm>
#include <atomic>
#include <fstream>
#include <iterator>
#include <mutex>
#include <unordered_map>

#include "platform/log.h"
#include "platform/ui/graphics.h"
#include "ui/utf8.h"

// The single-file libraries are written for C; their C++ warnings are not ours to fix.
#pragma GCC diagnostic push
#pragma GCC diagnostic ignored "-Wmissing-field-initializers"
#pragma GCC diagnostic ignored "-Wunused-function"
#define STBRP_STATIC
#define STB_RECT_PACK_IMPLEMENTATION
#include <stb_rect_pack.h>
#define STBTT_STATIC
#define STB_TRUETYPE_IMPLEMENTATION
#include <stb_truetype.h>
#pragma GCC diagnostic pop

namespace platform::ui {

namespace {

// Loads a TrueType file on first demand, then serves glyph metrics by code point. Asking for a new
// glyph measures it and reserves its place in one square atlas, but only queues its pixels; a
// later BakePending draws the queue and raises the atlas version, so a renderer can tell that its
// copy is stale. Ready has to return true before GetGlyph is called, because GetGlyph goes to the
// font data without checking. Cached glyphs and atlas places are never released, so texture
// coordinates once handed out stay valid for the font's lifetime.
constexpr float BakedHeight = 48.0f;  // pixels; the distance field keeps edges sharp far above this
constexpr int Padding = 6;            // pixels of distance field around each glyph
constexpr unsigned char OnEdge = 128;
// With OnEdge this makes the field reach zero just at the end of the padding: 128 - 6 * 21.33 = 0.
// Changing Padding rescales the field and, through it, the value of Spread.
constexpr float DistanceScale = 128.0f / Padding;  // field units per pixel away from the edge
constexpr int AtlasTexels = 2048;
constexpr const char* SystemFontFolder = "/usr/share/fonts/truetype/dejavu/";

// Atomic, so fonts created on different threads still get distinct ids.
std::atomic<uint64_t> g_nextFontId{1};

}  // namespace

struct FontAsset::Impl {
    // `tried` limits loading to one attempt, and `fullReported` limits the full-atlas error to one
    // log line per font.
    bool tried = false, ok = false, fullReported = false;
    std::string path;
    // `info` keeps a pointer into these bytes, so they must not be changed or freed once the font
    // is initialised.
    std::vector<unsigned char> ttf;
    stbtt_fontinfo info{};
    float scale = 0, ascent = 0, lineGap = 0;
    // Get returns references into this map. They survive later insertions because unordered_map
    // does not move its elements, and nothing here erases one.
    std::unordered_map<int, Glyph> glyphs;
    int replacementIndex = 0;
    // Holds pointers into `nodes` and into itself, so after Load neither `nodes` may be resized
    // nor this struct moved; the owning unique_ptr keeps the address fixed.
    stbrp_context packer{};
    std::vector<stbrp_node> nodes;
    std::vector<int> pending;  // code points whose pixels are not drawn yet
    // One byte per texel, empty until the first Bake, so a font that is only measured never pays
    // for the 4 MiB.
    std::vector<unsigned char> atlas;
    uint64_t version = 0;

    bool Load(const std::string& file) {
        // An empty name means the default font, a bare name is looked up in the system folder, and
        // a name with a slash is taken as it is. So "a.ttf" gets the folder prefixed, while
        // "fonts/a.ttf" stays relative and is rejected below.
        path = file.empty()                          ? std::string(SystemFontFolder) + "DejaVuSans-Bold.ttf"
               : file.find('/') == std::string::npos ? SystemFontFolder + file
                                                     : file;
        if (!path.empty() && path.front() != '/') {
            log::Error("[FontAsset] the font file {0} must be an absolute path or a file name of {1}", file,
                       SystemFontFolder);
            return false;
        }
        std::ifstream in(path, std::ios::binary);
        if (!in) {
            log::Error("[FontAsset] cannot open the font file {0}; its texts are not drawn", path);
            return false;
        }
        ttf.assign(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>());
        // An empty file has no bytes to inspect, so it takes the -1 path and shares the error of a
        // file that is not a font. Index 0 picks the first font of a collection.
        const int offset = ttf.empty() ? -1 : stbtt_GetFontOffsetForIndex(ttf.data(), 0);
        if (offset < 0 || !stbtt_InitFont(&info, ttf.data(), offset)) {
            log::Error("[FontAsset] {0} is not a TrueType font; its texts are not drawn", path);
            return false;
        }
        scale = stbtt_ScaleForPixelHeight(&info, BakedHeight);
        int a, d, g;
        stbtt_GetFontVMetrics(&info, &a, &d, &g);
        ascent = static_cast<float>(a) * scale;
        lineGap = static_cast<float>(g) * scale;
        replacementIndex = stbtt_FindGlyphIndex(&info, utf8::Replacement);  // 0 = the empty-box glyph
        // One packing node per texel of atlas width lets the packer place rectangles at exact
        // widths instead of rounding them up.
        nodes.resize(AtlasTexels);
        stbrp_init_target(&packer, AtlasTexels, AtlasTexels, nodes.data(), static_cast<int>(nodes.size()));
        return true;
    }

    /// Metrics of glyph `index` and, when it has pixels, its place in the atlas; false when the atlas
    /// has no room left.
    bool Prepare(Glyph& g) {
        int advance, bearing;
        stbtt_GetGlyphHMetrics(&info, g.index, &advance, &bearing);
        g.advance = static_cast<float>(advance) * scale;
        int x0, y0, x1, y1;
        stbtt_GetGlyphBitmapBox(&info, g.index, scale, scale, &x0, &y0, &x1, &y1);
        // The advance is already set, so the text still moves on; the glyph gets no atlas place
        // and never enters `pending`.
        if (x1 <= x0 || y1 <= y0)
            return true;  // a space: nothing to draw
        // the same box stbtt_GetGlyphSDF fills, so the reserved place fits the field exactly
        const int w = x1 - x0 + 2 * Padding, h = y1 - y0 + 2 * Padding;
        stbrp_rect r{};
        // A glyph box of 20x30 gives a field of 32x42 and reserves 33x43. The gap stays outside
        // the texture coordinates below.
        r.w = w + 1;  // one texel of gap against the neighbour's field
        r.h = h + 1;
        // The packer remembers what earlier calls placed, so glyphs can be added one at a time
        // without moving the old ones.
        stbrp_pack_rects(&packer, &r, 1);
        if (!r.was_packed)
            return false;
        g.x0 = static_cast<float>(x0 - Padding);
        g.y0 = static_cast<float>(y0 - Padding);
        g.x1 = g.x0 + static_cast<float>(w);
        g.y1 = g.y0 + static_cast<float>(h);
        constexpr float size = AtlasTexels;
        g.u0 = static_cast<float>(r.x) / size;
        g.v0 = static_cast<float>(r.y) / size;
        g.u1 = static_cast<float>(r.x + w) / size;
        g.v1 = static_cast<float>(r.y + h) / size;
        // Only the code point is queued, so the caller must store the glyph in `glyphs` under it
        // before Bake looks it up.
        pending.push_back(g.codepoint);
        return true;
    }

    const Glyph& Replacement() {
        auto it = glyphs.find(utf8::Replacement);
        if (it != glyphs.end())
            return it->second;
        Glyph g;
        g.codepoint = utf8::Replacement;
        g.index = replacementIndex;
        g.fallback = true;
        Prepare(g);  // the first glyphs always fit an empty atlas
        return glyphs.emplace(g.codepoint, g).first->second;
    }

    const Glyph& Get(int codepoint) {
        auto it = glyphs.find(codepoint);
        if (it != glyphs.end())
            return it->second;
        // The replacement character is treated as missing on purpose: that routes it through
        // Replacement(), which marks it as a fallback.
        const int index = codepoint == utf8::Replacement ? 0 : stbtt_FindGlyphIndex(&info, codepoint);
        if (index == 0) {
            // The copy shares the replacement's atlas place and is not queued again, so its pixels
            // are drawn once however many characters are missing. For the replacement character
            // itself, emplace finds the existing entry and returns it.
            Glyph g = Replacement();
            g.codepoint = codepoint;
            return glyphs.emplace(codepoint, g).first->second;
        }
        Glyph g;
        g.codepoint = codepoint;
        g.index = index;
        if (!Prepare(g)) {
            if (!fullReported) {
                fullReported = true;
                log::Error(
                    "[FontAsset] the glyph atlas of {0} is full; further new characters show as the "
                    "replacement glyph",
                    path);
            }
            g = Replacement();
            g.codepoint = codepoint;
        }
        // A substitute is cached too, so a character that met a full atlas keeps it and is not
        // packed again on later calls.
        return glyphs.emplace(codepoint, g).first->second;
    }

    bool Bake() {
        if (pending.empty())
            return false;
        if (atlas.empty())
            atlas.assign(static_cast<size_t>(AtlasTexels) * AtlasTexels, 0);
        // The outline is rendered with the same scale and padding that Prepare measured with; the
        // two must change together or the field no longer fits its place.
        for (int cp : pending) {
            const Glyph& g = glyphs.at(cp);
            int w = 0, h = 0, xoff = 0, yoff = 0;
            unsigned char* field = stbtt_GetGlyphSDF(&info, scale, g.index, Padding, OnEdge, DistanceScale,
                                                     &w, &h, &xoff, &yoff);
            if (!field)
                continue;
            // Recovers the packed texel from the texture coordinate; adding a half before
            // truncating guards against landing one texel short.
            const int px = static_cast<int>(g.u0 * AtlasTexels + 0.5f),
                      py = static_cast<int>(g.v0 * AtlasTexels + 0.5f);
            // Limits the copy to the reserved box. Source rows are still `w` bytes apart, even
            // when fewer are copied.
            const int cw = std::min(w, static_cast<int>(g.x1 - g.x0)),
                      ch = std::min(h, static_cast<int>(g.y1 - g.y0));
            for (int row = 0; row < ch && py + row < AtlasTexels; ++row)
                std::copy_n(field + static_cast<size_t>(row) * static_cast<size_t>(w),
                            std::min(cw, AtlasTexels - px),
                            atlas.begin() + static_cast<ptrdiff_t>((py + row) * AtlasTexels + px));
            stbtt_FreeSDF(field, nullptr);
        }
        // Glyphs for which no field came back are dropped as well, so they are not tried again on
        // the next bake.
        pending.clear();
        ++version;
        return true;
    }
};

FontAsset::FontAsset() : impl_(std::make_unique<Impl>()), id_(g_nextFontId++) {}
FontAsset::~FontAsset() = default;

std::shared_ptr<FontAsset> FontAsset::Default() {
    // One for the process, like the label font: fonts are immutable files and glyphs only accumulate.
    static std::shared_ptr<FontAsset> font = FromFile("DejaVuSans-Bold.ttf");
    return font;
}

std::shared_ptr<FontAsset> FontAsset::FromFile(std::string file) {
    auto f = std::make_shared<FontAsset>();
    // Only the name is stored; the file is opened by the first Ready call, so a bad name shows up
    // there and not here.
    f->file = std::move(file);
    return f;
}

bool FontAsset::Ready() {
    if (!impl_->tried) {
        // Set before loading, so a font that fails is neither reopened nor reported again on each
        // later call.
        impl_->tried = true;
        impl_->ok = impl_->Load(file);
    }
    return impl_->ok;
}

const FontAsset::Glyph& FontAsset::GetGlyph(int codepoint) {
    return impl_->Get(codepoint);
}

float FontAsset::Kerning(int leftIndex, int rightIndex) const {
    // Index 0 is the font's missing-glyph box, which has no kerning pairs; a font that is not
    // loaded has no tables to read.
    if (!impl_->ok || leftIndex == 0 || rightIndex == 0)
        return 0;
    return static_cast<float>(stbtt_GetGlyphKernAdvance(&impl_->info, leftIndex, rightIndex)) * impl_->scale;
}

float FontAsset::BakedSize() const {
    return BakedHeight;
}
float FontAsset::Ascent() const {
    return impl_->ascent;
}
float FontAsset::LineGap() const {
    return impl_->lineGap;
}
bool FontAsset::BakePending() {
    return impl_->ok && impl_->Bake();
}
int FontAsset::AtlasSize() const {
    return AtlasTexels;
}
const std::vector<unsigned char>& FontAsset::AtlasPixels() const {
    return impl_->atlas;
}
uint64_t FontAsset::AtlasVersion() const {
    return impl_->version;
}
float FontAsset::Spread() const {
    // Change of the field per baked pixel once bytes are read as 0 to 1: 21.33 / 255, about 0.084.
    return DistanceScale / 255.0f;
}

}  // namespace platform::ui
