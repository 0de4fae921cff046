// What a canvas draws: graphics (images, texts) that build their vertices in their own space and then
// let the mesh modifiers of their object change them, and the sprites and fonts they draw with.
//
// A graphic's vertices are rebuilt only when something that shapes them changed: its rectangle, one of
// its settings (compared at each layout, so plain field writes count), a mesh modifier's switch, or an
// explicit SetVerticesDirty(). Its colour and its canvas groups' alpha apply when drawing and never
// cost a rebuild. Main thread only.
#pragma once

#include <cstdint>
#include <filesystem>
#include <memory>
#include <string>
#include <string_view>
#include <vector>

#include "platform/math.h"
#include "platform/scene.h"
#include "platform/ui/canvas.h"

namespace platform::ui {

class Sprite;
class FontAsset;
namespace detail {
struct TextLine {
    size_t begin, end;  // bytes of the text
    float width;        // at the font's baked size
};
}  // namespace detail

/// One vertex of a graphic: position in the graphic's own space (canvas units relative to its pivot;
/// z is 0 unless a modifier says otherwise), a colour multiplied with the graphic's, and texture
/// coordinates (0…1 across the sprite, v up; atlas coordinates for text).
struct CanvasVertex {
    Vector3 position;
    Color color = Color::White();
    Vector2 uv;
};

/// The editable mesh of a graphic: vertices and triangles (three indices each; graphics are drawn from
/// both sides, so the winding does not matter).
class VertexList {
public:
    int Count() const { return static_cast<int>(vertices_.size()); }
    CanvasVertex Get(int index) const { return vertices_[static_cast<size_t>(index)]; }
    void Set(int index, const CanvasVertex& v) { vertices_[static_cast<size_t>(index)] = v; }
    /// Returns the new vertex's index.
    int Add(const CanvasVertex& v) {
        vertices_.push_back(v);
        return Count() - 1;
    }
    void AddTriangle(int a, int b, int c) {
        indices_.insert(indices_.end(),
                        {static_cast<uint32_t>(a), static_cast<uint32_t>(b), static_cast<uint32_t>(c)});
    }
    /// Corners lower-left, upper-left, upper-right, lower-right.
    void AddQuad(const CanvasVertex& ll, const CanvasVertex& ul, const CanvasVertex& ur,
                 const CanvasVertex& lr);
    void Clear() {
        vertices_.clear();
        indices_.clear();
    }
    const std::vector<CanvasVertex>& Vertices() const { return vertices_; }
    const std::vector<uint32_t>& Indices() const { return indices_; }

private:
    std::vector<CanvasVertex> vertices_;
    std::vector<uint32_t> indices_;
};

/// A component that changes the vertices of the graphics on its object each time they are rebuilt.
/// Subclasses call SetGraphicDirty() when one of their own settings changes.
class MeshModifier : public Component {
public:
    /// Runs right after a graphic on the same object has written its vertices, for each graphic, in the
    /// order of the modifiers on the object, while the modifier is effective.
    virtual void ModifyMesh(VertexList& vertices) = 0;

protected:
    /// Marks every graphic on this object for a rebuild at the next layout.
    void SetGraphicDirty();
    void OnEnabled() override { SetGraphicDirty(); }
    void OnDisabled() override { SetGraphicDirty(); }
};

/// Base of everything a canvas draws. Needs a RectLayout on its object for its rectangle.
class Graphic : public Component {
public:
    /// Multiplies every vertex colour when drawn.
    Color color = Color::White();
    /// Takes part in hit tests (the pointer stops at it).
    bool hitTestTarget = true;

    Color GetColor() const { return color; }
    void SetColor(Color c) { color = c; }

    /// Rebuilds the vertices at the next layout.
    void SetVerticesDirty() { dirty_ = true; }
    /// Rebuilds the vertices for `rect` (own space) when dirty or when the rectangle or a setting
    /// changed; runs the mesh modifiers after. True when it rebuilt. The layout calls it.
    bool Rebuild(const Rect& rect);
    /// The vertices of the last rebuild.
    const VertexList& Vertices() const { return mesh_; }
    /// Grows by one with every rebuild.
    uint64_t MeshVersion() const { return meshVersion_; }

    /// What the vertices' uv address, for the renderer: a sprite (nullptr: plain colour) or a font atlas.
    virtual const Sprite* DrawnSprite() const { return nullptr; }
    virtual FontAsset* DrawnFont() const { return nullptr; }
    /// Outline of distance-field text, as a fraction of the line height; 0 for none.
    virtual float OutlineWidth() const { return 0; }
    virtual Color OutlineColor() const { return Color::Black(); }

protected:
    /// Writes the vertices for `rect` (own space, relative to the pivot) into `out`, which is empty.
    virtual void PopulateMesh(VertexList& out, const Rect& rect) = 0;
    /// Compares the settings that shape the vertices with those of the last rebuild and remembers the
    /// current ones; true when any differs.
    virtual bool SettingsChanged() { return false; }
    void OnEnabled() override { dirty_ = true; }

private:
    VertexList mesh_;
    Rect builtRect_;
    bool dirty_ = true;
    uint64_t meshVersion_ = 0;
};

/// A picture for images: RGBA pixels decoded from a PNG of the resource store, or made in code. The
/// pixels stay in memory; the renderer uploads them when the sprite is first drawn.
///
/// As a resource, "UI/Sprites/Button" names UI/Sprites/Button.png; an optional data asset of type
/// Sprite at UI/Sprites/Button.json sets its border (and pixelsPerUnit) for nine-slicing.
class Sprite {
public:
    /// Nine-slice border in sprite pixels: these edges keep their size when an image stretches.
    Edges border;
    /// Sprite pixels per canvas unit, for the border and the native size.
    float pixelsPerUnit = 1;

    Sprite();
    /// A sprite from RGBA pixels (rows top first); nullptr for a bad size or too few pixels.
    static std::shared_ptr<Sprite> FromPixels(int width, int height, std::vector<unsigned char> rgba,
                                              std::string name = "sprite", Edges border = {});
    /// Replaces the picture with the PNG at `file`; false with the reason in `error`.
    bool LoadPicture(const std::filesystem::path& file, std::string& error);

    int Width() const { return width_; }
    int Height() const { return height_; }
    bool HasPicture() const { return width_ > 0; }
    const std::vector<unsigned char>& Pixels() const { return pixels_; }
    /// The resource path or given name, for messages.
    const std::string& Name() const { return name_; }
    void SetName(std::string name) { name_ = std::move(name); }
    /// Unique for the process; a new picture gets a new id.
    uint64_t Id() const { return id_; }

private:
    int width_ = 0, height_ = 0;
    std::vector<unsigned char> pixels_;
    std::string name_;
    uint64_t id_;
};

/// A TrueType font for UI texts. Glyphs are prepared on first use: their metrics and a place in a
/// 2048×2048 distance-field atlas at once, their pixels when the renderer asks (BakePending), so
/// headless runs never draw glyphs. Code points the font lacks, and bytes that are not UTF-8, show
/// the font's replacement glyph (U+FFFD, else its empty-box glyph).
///
/// As a data asset: {"type": "FontAsset", "file": "DejaVuSans.ttf"}; a file name without a folder is
/// looked for in the system's DejaVu folder.
class FontAsset {
public:
    std::string file;

    FontAsset();
    ~FontAsset();
    /// DejaVuSans-Bold, shared; loads at first use.
    static std::shared_ptr<FontAsset> Default();
    static std::shared_ptr<FontAsset> FromFile(std::string file);

    /// Loads the font file on first call; false (logged once) when it is missing or not a font.
    bool Ready();

    /// One glyph at the baked size (BakedSize pixels from the lowest descender to the highest ascender):
    /// its box relative to the pen on the baseline (y down), its advance and its atlas coordinates.
    struct Glyph {
        int codepoint = 0;
        int index = 0;  ///< the font's glyph index
        float advance = 0;
        float x0 = 0, y0 = 0, x1 = 0, y1 = 0;
        float u0 = 0, v0 = 0, u1 = 0, v1 = 0;
        bool fallback = false;  ///< drawn with the replacement glyph
    };
    /// The glyph for `codepoint` (the replacement glyph when the font lacks it). The reference stays
    /// valid as long as the font does. Requires Ready().
    const Glyph& GetGlyph(int codepoint);
    /// Kerning between two glyph indices, at the baked size.
    float Kerning(int leftIndex, int rightIndex) const;
    float BakedSize() const;
    float Ascent() const;   ///< at the baked size, positive
    float LineGap() const;  ///< at the baked size

    /// Draws the distance fields of glyphs reserved since the last call; true when the atlas changed.
    bool BakePending();
    int AtlasSize() const;
    /// One byte per texel, 128 on a glyph's edge; rows top first.
    const std::vector<unsigned char>& AtlasPixels() const;
    /// Grows with every change of the atlas pixels.
    uint64_t AtlasVersion() const;
    /// Distance-field units per baked pixel, for outlines.
    float Spread() const;
    uint64_t Id() const { return id_; }

    struct Impl;

private:
    std::unique_ptr<Impl> impl_;
    uint64_t id_;
};

/// How an image covers its rectangle.
enum class ImageType : uint8_t {
    Simple,  ///< the whole sprite stretched over the rectangle (or fitted, with preserveAspect)
    Sliced,  ///< nine-slice: the sprite's border keeps its size, the middle stretches
    Filled,  ///< only a part of the rectangle, fillAmount of it, grown from fillOrigin
};
enum class FillMethod : uint8_t { Horizontal, Vertical, Radial360 };

/// A sprite (or, without one, a plain colour) over its rectangle.
class Image : public Graphic {
public:
    std::shared_ptr<Sprite> sprite;
    ImageType type = ImageType::Simple;
    FillMethod fillMethod = FillMethod::Horizontal;
    /// Horizontal: 0 left, 1 right. Vertical: 0 bottom, 1 top. Radial360: the start at 0 bottom,
    /// 1 right, 2 top, 3 left.
    int fillOrigin = 0;
    /// 0…1 (values outside are clamped when drawn).
    float fillAmount = 1;
    /// Radial fills sweep clockwise from the origin.
    bool fillClockwise = true;
    /// Simple images keep the sprite's aspect, centred in the rectangle.
    bool preserveAspect = false;
    /// Sliced images draw their middle part.
    bool fillCenter = true;
    /// Scales a sliced image's border.
    float pixelsPerUnitMultiplier = 1;

    void SetSprite(std::shared_ptr<Sprite> s) { sprite = std::move(s); }
    void SetFillAmount(float amount) { fillAmount = mathf::Clamp01(amount); }
    /// The sprite's size in canvas units; (0, 0) without one.
    Vector2 NativeSize() const;

    const Sprite* DrawnSprite() const override {
        return sprite && sprite->HasPicture() ? sprite.get() : nullptr;
    }

protected:
    void PopulateMesh(VertexList& out, const Rect& rect) override;
    bool SettingsChanged() override;

private:
    struct Shape {
        const Sprite* sprite = nullptr;
        uint64_t spriteId = 0;
        ImageType type{};
        FillMethod fillMethod{};
        int fillOrigin = 0;
        float fillAmount = 0;
        bool fillClockwise = false, preserveAspect = false, fillCenter = false;
        float pixelsPerUnitMultiplier = 0;
        Edges border;
        bool operator==(const Shape&) const = default;
    };
    Shape CurrentShape() const;
    Shape built_;
};

/// UTF-8 text in its rectangle: lines split at '\n' and, with wrap, at spaces (a word longer than a
/// line breaks between characters), placed by a nine-way alignment. Overflowing text is drawn, not cut.
class Text : public Graphic {
public:
    std::string text;
    std::shared_ptr<FontAsset> font;  ///< nullptr: FontAsset::Default()
    /// Canvas units from the lowest descender to the highest ascender of a line.
    float fontSize = 48;
    TextAnchor alignment = TextAnchor::UpperLeft;
    bool wrap = true;
    /// Lines are fontSize × lineSpacing (plus the font's own gap) apart.
    float lineSpacing = 1;
    /// Shrinks the size (down to minFontSize) until the text fits the rectangle.
    bool bestFit = false;
    float minFontSize = 12;
    Color outlineColor = Color::Black();
    /// Fraction of the size; 0 for none.
    float outlineWidth = 0;

    void SetText(std::string_view t) { text.assign(t.data(), t.size()); }
    /// The font drawn with (the default one when `font` is empty); nullptr when no font can be loaded.
    FontAsset* UsedFont() const;

    // --- results of the last rebuild --------------------------------------------------------------
    /// The size drawn at (fontSize unless bestFit shrank it).
    float DrawnSize() const { return drawnSize_; }
    int LineCount() const { return lineCount_; }
    /// Glyphs shown with the replacement glyph.
    int FallbackCount() const { return fallbackCount_; }
    /// Width and height of the laid-out lines.
    Vector2 TextSize() const { return textSize_; }
    /// Where a caret before the code point starting at byte `byteIndex` (text.size() for the end)
    /// stands, in own space: x of the caret, the bottom and the height of its line.
    Rect CaretRect(size_t byteIndex) const;

    FontAsset* DrawnFont() const override { return UsedFont(); }
    float OutlineWidth() const override { return outlineWidth; }
    Color OutlineColor() const override { return outlineColor; }

protected:
    void PopulateMesh(VertexList& out, const Rect& rect) override;
    bool SettingsChanged() override;

private:
    struct CaretStop {
        size_t byte;
        float x;
        int line;
    };
    struct Shape {
        std::string text;
        const FontAsset* font = nullptr;
        float fontSize = 0, lineSpacing = 0, minFontSize = 0;
        TextAnchor alignment{};
        bool wrap = false, bestFit = false;
        bool operator==(const Shape&) const = default;
    };
    Shape built_;
    std::vector<CaretStop> carets_;
    std::vector<float> lineTops_;  // own space, per line
    std::vector<detail::TextLine> lines_;
    float lineHeight_ = 0;
    float drawnSize_ = 0;
    int lineCount_ = 0;
    int fallbackCount_ = 0;
    Vector2 textSize_{};
};

}  // namespace platform::ui
