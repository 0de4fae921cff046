/*
 * Bakes a TrueType file into one distance-field atlas and turns UTF-8 text into textured quads.
 * Load does all the baking up front and hands out a const font, so layout later just looks glyphs
 * up. Layout and MeasureWidth run the same Walk over the text, so a measured width equals the
 * laid-out one. The TextLabel methods work out, for a given camera, which way a label in the scene
 * faces, how large it is drawn and how much of it shows.
 */
#include "platform/text.h"

#include <algorithm>
#include <array>
#include <cmath>
#include <fstream>
#include <iterator>
#include <mutex>

#include "platform/log.h"

// The single-file library is written for C; its C++ warnings are not ours to fix.
#pragma GCC diagnostic push
#pragma GCC diagnostic ignored "-Wmissing-field-initializers"
#pragma GCC diagnostic ignored "-Wunused-function"
#define STBTT_STATIC
#define STB_TRUETYPE_IMPLEMENTATION
#include <stb_truetype.h>
#pragma GCC diagnostic pop

namespace platform {

namespace {

constexpr float BakedHeight = 48.0f;  // pixels; the distance field keeps edges sharp far above this
constexpr int Padding = 6;            // pixels of distance field around each glyph
constexpr unsigned char OnEdge = 128;
constexpr float DistanceScale = 128.0f / Padding;  // field units per pixel away from the edge
constexpr int AtlasColumns = 1024;
constexpr int Unknown = '?';

// The fixed set of characters Load tries to bake. The first range must keep containing Unknown,
// because Find falls back to that glyph.
std::vector<int> BakedCodepoints() {
    std::vector<int> cps;
    for (int c = 32; c < 127; ++c) cps.push_back(c);
    for (int c = 160; c < 256; ++c) cps.push_back(c);
    // Typography the UI texts use.
    for (int c :
         {0x2013, 0x2014, 0x2018, 0x2019, 0x201C, 0x201D, 0x2022, 0x2026, 0x20AC, 0x2190, 0x2192, 0x2605})
        cps.push_back(c);
    return cps;
}

}  // namespace

namespace {

// The code point that starts at s[i], moving i past it; malformed bytes give U+FFFD one byte at a time.
int NextCodepoint(std::string_view s, size_t& i) {
    // Needs i < s.size(). The lead byte's high bits give the length and its low bits the first
    // part of the value: for C3 A9, C3 means two bytes and leaves 3, then (3 << 6) | 0x29 is 0xE9.
    auto c = static_cast<unsigned char>(s[i]);
    int len = c < 0x80 ? 1 : (c >> 5) == 0x6 ? 2 : (c >> 4) == 0xE ? 3 : (c >> 3) == 0x1E ? 4 : 0;
    if (len == 0 || i + len > s.size()) {
        ++i;
        return 0xFFFD;
    }
    int cp = len == 1 ? c : len == 2 ? (c & 0x1F) : len == 3 ? (c & 0x0F) : (c & 0x07);
    for (int k = 1; k < len; ++k) {
        auto cc = static_cast<unsigned char>(s[i + k]);
        // Only the lead byte is skipped here, so the byte that broke the sequence is read again as
        // a start: C3 41 gives U+FFFD and then 'A'.
        if ((cc >> 6) != 0x2) {
            ++i;
            return 0xFFFD;
        }
        cp = (cp << 6) | (cc & 0x3F);
    }
    i += len;
    return cp;
}

}  // namespace

std::vector<int> DecodeUtf8(std::string_view s) {
    std::vector<int> out;
    // Enough for any input, since a code point uses up at least one byte.
    out.reserve(s.size());
    size_t i = 0;
    while (i < s.size()) out.push_back(NextCodepoint(s, i));
    return out;
}

// Returns null, after logging, when the file cannot be opened or parsed.
std::shared_ptr<const Font> Font::Load(const std::string& path) {
    std::ifstream in(path, std::ios::binary);
    if (!in) {
        log::Error("[Font::Load] cannot open font file {0}", path);
        return nullptr;
    }
    auto font = std::make_shared<Font>();
    // stb_truetype keeps a pointer into these bytes instead of copying them, so ttf_ must stay
    // unchanged for as long as the font info is used.
    font->ttf_.assign(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>());
    auto info = std::make_shared<stbtt_fontinfo>();
    const unsigned char* bytes = font->ttf_.data();
    int offset = font->ttf_.empty() ? -1 : stbtt_GetFontOffsetForIndex(bytes, 0);
    if (offset < 0 || !stbtt_InitFont(info.get(), bytes, offset)) {
        log::Error("[Font::Load] {0} is not a TrueType font", path);
        return nullptr;
    }
    // Scales the font's ascent-to-descent span to BakedHeight pixels. The metrics stored below are
    // therefore in baked pixels, and Walk rescales them to the wanted size.
    const float scale = stbtt_ScaleForPixelHeight(info.get(), BakedHeight);
    int ascent, descent, lineGap;
    stbtt_GetFontVMetrics(info.get(), &ascent, &descent, &lineGap);
    font->bakedHeight_ = BakedHeight;
    font->ascent_ = static_cast<float>(ascent) * scale;
    font->lineGap_ = static_cast<float>(lineGap) * scale;

    // Shelf packing: glyphs left to right in rows as tall as the tallest glyph of the row.
    struct Bitmap {
        int codepoint, w, h, xoff, yoff;
        unsigned char* pixels;
        float advance;
    };
    std::vector<Bitmap> bitmaps;
    for (int cp : BakedCodepoints()) {
        int glyph = stbtt_FindGlyphIndex(info.get(), cp);
        if (glyph == 0 && cp != Unknown)
            continue;  // the font lacks it: shown as '?'
        int advance, bearing;
        stbtt_GetGlyphHMetrics(info.get(), glyph, &advance, &bearing);
        // The size starts at zero because stb_truetype returns null and leaves it alone for a
        // glyph without an outline, such as the space. Such a glyph still counts for its advance.
        Bitmap b{cp, 0, 0, 0, 0, nullptr, static_cast<float>(advance) * scale};
        b.pixels = stbtt_GetGlyphSDF(info.get(), scale, glyph, Padding, OnEdge, DistanceScale, &b.w, &b.h,
                                     &b.xoff, &b.yoff);
        bitmaps.push_back(b);
    }
    const int solidSize = 4;
    // The first row starts to the right of the solid block in the top left corner. One empty texel
    // is left between neighbours so that filtering does not mix them.
    int x = solidSize + 1, y = 0, rowHeight = solidSize;
    std::vector<std::array<int, 2>> places;
    for (const Bitmap& b : bitmaps) {
        if (x + b.w > AtlasColumns) {
            x = 0;
            y += rowHeight + 1;
            rowHeight = 0;
        }
        places.push_back({x, y});
        x += b.w + 1;
        rowHeight = std::max(rowHeight, b.h);
    }
    // Rounded up to a power of two: 300 rows needed give a height of 512.
    int height = 1;
    while (height < y + rowHeight + 1) height *= 2;
    font->atlasWidth_ = AtlasColumns;
    font->atlasHeight_ = height;
    font->atlas_.assign(static_cast<size_t>(AtlasColumns) * height, 0);
    for (int sy = 0; sy < solidSize; ++sy)
        for (int sx = 0; sx < solidSize; ++sx)
            font->atlas_[static_cast<size_t>(sy) * AtlasColumns + sx] = 255;
    // The middle of the solid block, two texels from its edges, so a filtered read there sees
    // nothing but 255.
    font->solidU_ = (solidSize * 0.5f) / AtlasColumns;
    font->solidV_ = (solidSize * 0.5f) / static_cast<float>(height);

    for (size_t i = 0; i < bitmaps.size(); ++i) {
        const Bitmap& b = bitmaps[i];
        auto [px, py] = places[i];
        for (int row = 0; row < b.h; ++row)
            std::copy_n(b.pixels + static_cast<size_t>(row) * b.w, b.w,
                        font->atlas_.begin() + static_cast<ptrdiff_t>((py + row) * AtlasColumns + px));
        if (b.pixels)
            stbtt_FreeSDF(b.pixels, nullptr);
        Glyph g{};
        g.codepoint = b.codepoint;
        g.advance = b.advance;
        g.xOffset = static_cast<float>(b.xoff);
        g.yOffset = static_cast<float>(b.yoff);
        g.width = static_cast<float>(b.w);
        g.height = static_cast<float>(b.h);
        g.u0 = static_cast<float>(px) / AtlasColumns;
        g.v0 = static_cast<float>(py) / static_cast<float>(height);
        g.u1 = static_cast<float>(px + b.w) / AtlasColumns;
        g.v1 = static_cast<float>(py + b.h) / static_cast<float>(height);
        font->glyphs_.push_back(g);
    }
    // Find does a binary search and depends on this order.
    std::sort(font->glyphs_.begin(), font->glyphs_.end(),
              [](const Glyph& a, const Glyph& b) { return a.codepoint < b.codepoint; });
    font->info_ = info;
    return font;
}

// Loads the font on the first call, from whichever thread comes first. A failed load is remembered
// too: later calls return null without trying or logging again, so callers must handle null.
std::shared_ptr<const Font> Font::Default() {
    static std::once_flag once;
    static std::shared_ptr<const Font> font;
    std::call_once(once, [] {
        font = Load(DefaultPath);
        if (!font)
            log::Error("[Font::Default] labels and overlay text are not drawn without {0}", DefaultPath);
    });
    return font;
}

// A missing character falls back to '?' through a single recursive call. Null comes back only if
// '?' itself is absent, which Load prevents by baking it even when the font has no glyph for it.
const Font::Glyph* Font::Find(int codepoint) const {
    auto it = std::lower_bound(glyphs_.begin(), glyphs_.end(), codepoint,
                               [](const Glyph& g, int cp) { return g.codepoint < cp; });
    if (it != glyphs_.end() && it->codepoint == codepoint)
        return &*it;
    if (codepoint != Unknown)
        return Find(Unknown);
    return nullptr;
}

// How much a sampled field value (0 to 1) changes per baked pixel: 21.3 / 255, about 0.084.
float Font::AtlasSpread() const {
    return DistanceScale / 255.0f;
}

void Font::SolidTexel(float& u, float& v) const {
    u = solidU_;
    v = solidV_;
}

// Positions start at the text's top left corner with y down. onLine runs once per line, the last
// one included, so "a\n" reports two widths and an empty text reports one width of 0. Pass null
// quads to measure only. Returns the widest line.
template <class OnLine>
float Font::Walk(std::string_view text, float pixelHeight, std::vector<Quad>* quads, OnLine&& onLine) const {
    if (quads)
        quads->clear();
    const float k = pixelHeight / bakedHeight_;
    const auto* info = static_cast<const stbtt_fontinfo*>(info_.get());
    const float kernScale = stbtt_ScaleForPixelHeight(info, pixelHeight);
    float penX = 0, baseline = ascent_ * k, widest = 0;
    int previous = 0, line = 0;
    for (size_t i = 0; i < text.size();) {
        const int cp = NextCodepoint(text, i);
        if (cp == '\n') {
            onLine(penX);
            widest = std::max(widest, penX);
            penX = 0;
            // The scaled ascent and descent together fill pixelHeight, so the font's line gap is
            // all that has to be added.
            baseline += pixelHeight + lineGap_ * k;
            previous = 0;
            ++line;
            continue;
        }
        const Glyph* g = Find(cp);
        if (!g)
            continue;
        // Kerning is looked up for the glyphs really drawn, with '?' in place of missing ones. A
        // previous of 0 marks the start of a line, where there is no pair.
        if (previous)
            penX +=
                static_cast<float>(stbtt_GetCodepointKernAdvance(info, previous, g->codepoint)) * kernScale;
        if (quads && g->width > 0) {
            Quad q;
            q.x0 = penX + g->xOffset * k;
            q.y0 = baseline + g->yOffset * k;
            q.x1 = q.x0 + g->width * k;
            q.y1 = q.y0 + g->height * k;
            q.u0 = g->u0;
            q.v0 = g->v0;
            q.u1 = g->u1;
            q.v1 = g->v1;
            q.line = line;
            quads->push_back(q);
        }
        penX += g->advance * k;
        previous = g->codepoint;
    }
    onLine(penX);
    return std::max(widest, penX);
}

std::vector<Font::Quad> Font::Layout(std::string_view text, float pixelHeight,
                                     std::vector<float>* lineWidths) const {
    std::vector<Quad> quads;
    Layout(text, pixelHeight, quads, lineWidths);
    return quads;
}

// Reuses the caller's vectors: both are cleared first and keep their capacity.
void Font::Layout(std::string_view text, float pixelHeight, std::vector<Quad>& quads,
                  std::vector<float>* lineWidths) const {
    if (lineWidths)
        lineWidths->clear();
    Walk(text, pixelHeight, &quads, [&](float width) {
        if (lineWidths)
            lineWidths->push_back(width);
    });
}

float Font::MeasureWidth(std::string_view text, float pixelHeight) const {
    return Walk(text, pixelHeight, nullptr, [](float) {});
}

Quaternion TextLabel::DrawRotation(Quaternion cameraRotation) const {
    return faceCamera ? cameraRotation : GetTransform().Rotation();
}

// Returns the world size that keeps the label's height on screen within its limits. With size 1,
// depth 10, tanHalfFov 0.5 and a view of 1000 pixels it covers 100 pixels; a maximum of 50 returns
// 0.5. The maximum is applied last and wins over a larger minimum. The negated tests also catch
// NaN, and then the plain size is returned.
float TextLabel::DrawnSize(float depth, float tanHalfFov, float viewHeight) const {
    if (!(depth > 0) || !(tanHalfFov > 0) || !(viewHeight > 0) || !(size > 0))
        return size;
    const float onScreen = size / (2 * depth * tanHalfFov) * viewHeight;  // pixels
    float wanted = onScreen;
    if (minScreenHeight > 0)
        wanted = std::max(wanted, minScreenHeight);
    if (maxScreenHeight > 0)
        wanted = std::min(wanted, maxScreenHeight);
    return size * (wanted / onScreen);
}

// Multiplies two fades, one by distance from the camera and one by distance behind another object.
// Depth is measured along the view direction, not as straight-line distance. With `from` 10 and a
// fade distance of 4, a depth of 11 gives 0.25.
float TextLabel::Visibility(Vector3 cameraPosition, Vector3 cameraForward) const {
    // 0 at `from` and nearer, 1 from `from + fadeDistance` on; a fade distance of 0 or less is a cut.
    auto fadeIn = [&](float depth, float from) {
        if (depth <= from)
            return 0.0f;
        if (!(fadeDistance > 0))
            return 1.0f;
        return std::min(1.0f, (depth - from) / fadeDistance);
    };
    const float depth = Vector3::Dot(GetTransform().Position() - cameraPosition, cameraForward);
    float shown = 1;
    if (hideNearerThan > 0)
        shown *= fadeIn(depth, hideNearerThan);
    if (const SceneObject* behind = keepBehind.Get()) {
        const float behindDepth =
            Vector3::Dot(behind->GetTransform().Position() - cameraPosition, cameraForward);
        shown *= fadeIn(depth, behindDepth + behindMargin);
    }
    return std::isfinite(shown) ? shown : 0.0f;
}

}  // namespace platform
