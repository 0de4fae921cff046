// Fonts and 3D text labels (the nickname above each rival). Font loading and text measuring work
// without a renderer; labels are drawn by the renderer when there is one.
#pragma once

#include <memory>
#include <string>
#include <string_view>
#include <vector>

#include "platform/math.h"
#include "platform/scene.h"

namespace platform {

/// A TrueType font baked once into a signed-distance atlas (Latin-1 and a few symbols), so text of any
/// size stays sharp and can have an outline. Immutable after Load; safe to share.
class Font {
public:
    static constexpr const char* DefaultPath = "/usr/share/fonts/truetype/dejavu/DejaVuSans-Bold.ttf";

    /// Reads and bakes the font at `path`; nullptr (and logged) when the file is missing or unreadable.
    static std::shared_ptr<const Font> Load(const std::string& path);
    /// DejaVuSans-Bold, loaded at first use; nullptr (logged once) when it is not installed.
    static std::shared_ptr<const Font> Default();

    /// A glyph quad of laid-out text, in pixels at the requested height: the box from (x0, y0) to
    /// (x1, y1) with y down from the top of the first line, and its atlas coordinates (0…1).
    struct Quad {
        float x0, y0, x1, y1;
        float u0, v0, u1, v1;
        int line;  ///< 0 for the first line
    };
    /// Lays out UTF-8 `text` (lines split at '\n') with a line height of `pixelHeight`. Characters
    /// the font lacks show as '?'. Lines start at x = 0; `lineWidths` gets each line's width.
    std::vector<Quad> Layout(std::string_view text, float pixelHeight,
                             std::vector<float>* lineWidths = nullptr) const;
    /// The same into `quads` (cleared first), so a caller that keeps its vectors lays out text every
    /// frame without allocating.
    void Layout(std::string_view text, float pixelHeight, std::vector<Quad>& quads,
                std::vector<float>* lineWidths) const;
    /// Width of the widest line.
    float MeasureWidth(std::string_view text, float pixelHeight) const;
    /// Atlas coordinates of a fully solid texel, for drawing plain rectangles with the text shader.
    void SolidTexel(float& u, float& v) const;

    /// The atlas: one byte per texel, 128 on a glyph's edge, more inside.
    int AtlasWidth() const { return atlasWidth_; }
    int AtlasHeight() const { return atlasHeight_; }
    const std::vector<unsigned char>& AtlasPixels() const { return atlas_; }
    /// Distance-field units per baked pixel, for the outline width in the shader.
    float AtlasSpread() const;

    struct Glyph {
        int codepoint;
        float advance;           ///< pixels at the baked height
        float xOffset, yOffset;  ///< from the pen on the baseline to the bitmap's top left
        float width, height;     ///< bitmap size in pixels
        float u0, v0, u1, v1;
    };

    Font() = default;  // use Load

private:
    const Glyph* Find(int codepoint) const;
    /// Walks the laid-out text: quads into `quads` when given, each line's width to `onLine`; returns
    /// the widest line.
    template <class OnLine>
    float Walk(std::string_view text, float pixelHeight, std::vector<Quad>* quads, OnLine&& onLine) const;
    std::vector<Glyph> glyphs_;  // sorted by codepoint
    std::vector<unsigned char> atlas_;
    std::vector<unsigned char> ttf_;
    int atlasWidth_ = 0, atlasHeight_ = 0;
    float bakedHeight_ = 0, ascent_ = 0, lineGap_ = 0;
    float solidU_ = 0, solidV_ = 0;
    std::shared_ptr<void> info_;  // the parsed TrueType tables, for kerning
};

/// A line (or lines) of text floating in the scene at its object's position, centred there. With
/// faceCamera it turns to the camera every frame and reads upright; otherwise it is read looking
/// along the object's +Z axis.
///
/// Depths below are metres along the camera's view direction (its forward axis), from the camera.
class TextLabel : public Component {
public:
    std::string text;
    Color color = Color::White();
    float size = 0.8f;  ///< line height in metres
    Color outlineColor = Color::Black();
    float outlineWidth = 0.08f;  ///< relative to the line height; 0 for none
    bool faceCamera = true;
    /// Smallest line height on screen in pixels: farther labels grow to keep it readable. 0 = off.
    float minScreenHeight = 0.0f;
    /// Largest line height on screen in pixels: nearer labels shrink to keep it. 0 = off. It wins over
    /// minScreenHeight where the two disagree.
    float maxScreenHeight = 0.0f;
    /// A label at this depth or nearer is not drawn; it fades in over the next fadeDistance. 0 = off.
    float hideNearerThan = 0.0f;
    /// An object the label keeps behind, seen from the camera: the label is not drawn unless its depth
    /// is at least behindMargin beyond that object's, and fades in over the next fadeDistance. Depth
    /// testing then keeps it off that object (a rival's name never covers the player's car). Empty = off.
    Handle<SceneObject> keepBehind;
    float behindMargin = 0.0f;
    /// Metres of depth over which the label fades in past hideNearerThan and past keepBehind.
    float fadeDistance = 1.0f;

    /// The rotation the label is drawn with for a camera turned by `cameraRotation`: the camera's
    /// own rotation when faceCamera (the text plane stays parallel to the screen), else the object's.
    Quaternion DrawRotation(Quaternion cameraRotation) const;
    /// The line height in metres the label is drawn with at `depth` in front of a camera whose view is
    /// `viewHeight` pixels tall and whose vertical field of view has half-angle tangent `tanHalfFov`:
    /// `size`, grown or shrunk to keep it within minScreenHeight…maxScreenHeight pixels on screen.
    float DrawnSize(float depth, float tanHalfFov, float viewHeight) const;
    /// How much of the label shows, 0 (nothing) … 1 (all), seen from a camera at `cameraPosition`
    /// looking along the unit vector `cameraForward`: the product of the near fade and the keepBehind
    /// fade. Multiplies the alpha of both colours.
    float Visibility(Vector3 cameraPosition, Vector3 cameraForward) const;
};

/// Splits UTF-8 into code points; malformed bytes become U+FFFD.
std::vector<int> DecodeUtf8(std::string_view text);

}  // namespace platform
