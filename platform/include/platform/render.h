// The forward renderer for low-poly scenes: meshes, materials, the light, the gradient sky, blob
// shadows, render targets, screenshots and a 2D overlay drawn last.
//
// Components here (MeshRenderer, Light, BlobShadow) are plain data and work in headless runs, where
// nothing is drawn; only a Renderer, which exists with a Window, makes GL calls.
#pragma once

#include <cstdint>
#include <functional>
#include <map>
#include <memory>
#include <string>
#include <string_view>
#include <vector>

#include "platform/math.h"
#include "platform/scene.h"

namespace platform {

class Window;
class Font;
namespace ui {
class UISystem;
}

// --- materials -----------------------------------------------------------------------------------

/// How a surface is shaded. Meshes sharing a mesh are drawn together whatever their colours, so
/// materials cost no draw calls of their own.
struct Material {
    Color color = Color::White();        ///< alpha below 1 draws the surface see-through (after opaque ones)
    bool unlit = false;                  ///< flat colour, no light (fog still applies)
    Color stripeColor = Color::Clear();  ///< alpha above 0 paints diagonal world-space stripes of it
    float stripeWidth = 0.5f;            ///< metres, one stripe

    static Material Lit(Color color) {
        Material m;
        m.color = color;
        return m;
    }
    /// The black, unlit look of something not yet unlocked.
    static Material Silhouette() {
        Material m;
        m.color = Color::Black();
        m.unlit = true;
        return m;
    }
    /// Bright colour with dark stripes: what content uses for deadly parts.
    static Material Striped(Color color, Color stripes, float width = 0.5f) {
        Material m;
        m.color = color;
        m.stripeColor = stripes;
        m.stripeWidth = width;
        return m;
    }
};

/// Named float and colour properties of a shader, set and read by name from game code
/// ("_Color1", "_Intensity"). Main thread only.
class MaterialProperties {
public:
    void SetColor(std::string_view name, Color color);
    /// The colour set under `name`; black (and a warning) for a name never set.
    Color GetColor(std::string_view name) const;
    void SetFloat(std::string_view name, float value);
    /// The float set under `name`; 0 (and a warning) for a name never set.
    float GetFloat(std::string_view name) const;
    bool HasColor(std::string_view name) const { return colors_.contains(name); }
    bool HasFloat(std::string_view name) const { return floats_.contains(name); }

private:
    std::map<std::string, Color, std::less<>> colors_;
    std::map<std::string, float, std::less<>> floats_;
};

/// Property names of the sky material and their starting values.
namespace sky {
inline constexpr const char* TopColor = "_Color1";
inline constexpr const char* CenterColor = "_Color2";
inline constexpr const char* BottomColor = "_Color3";
inline constexpr const char* Intensity = "_Intensity";
/// The sky's starting look: 136/255/240 at the top, a teal horizon and a blue bottom, intensity 1.
void ResetToDefaults(MaterialProperties& material);
}  // namespace sky

// --- meshes --------------------------------------------------------------------------------------

enum class MeshKind { Box, Cylinder, Sphere, Plane, Wedge, Custom };

/// Triangles as arrays. Front faces wind clockwise seen from the front (left-handed world).
struct MeshData {
    std::vector<Vector3> positions;
    std::vector<Vector3> normals;   ///< one per position; empty = flat shading, one normal per triangle
    std::vector<Color> colors;      ///< one per position, multiplied with the material; empty = white
    std::vector<uint32_t> indices;  ///< three per triangle
};

/// `data` as drawn with flat shading: every triangle gets corners of its own that carry its face
/// normal (and the colours of the corners it was made of), indexed in order. The renderer uploads a
/// mesh without normals this way; `data` must have passed Mesh::Create's checks.
MeshData FlatShaded(const MeshData& data);

/// An immutable mesh shared by any number of MeshRenderers. The renderer uploads it when first drawn
/// and frees the GL copy when the last reference goes.
class Mesh {
public:
    /// Checks and takes `data` as it is: a mesh without normals stays indexed in memory and is
    /// flat-shaded only where it is uploaded (see FlatShaded), so a long generated mesh is held at its
    /// indexed size. Returns nullptr (logged with `name`) when the index count is not a multiple of
    /// three, an index points past the positions, or normals/colours do not match them.
    static std::shared_ptr<const Mesh> Create(MeshData data, std::string name = "mesh");
    /// The shared unit primitive of `kind`, centred on the origin and 1 m across on each axis:
    /// Box; Cylinder and Sphere with Y as the axis; Plane on XZ facing +Y; Wedge, a ramp whose top
    /// rises from the bottom at -Z to the top at +Z. nullptr for Custom.
    static std::shared_ptr<const Mesh> Primitive(MeshKind kind);

    /// The data as given to Create (without normals for a flat-shaded mesh).
    const MeshData& Data() const { return data_; }
    const std::string& Name() const { return name_; }
    size_t TriangleCount() const { return data_.indices.size() / 3; }
    /// Unique for the process; never reused.
    uint64_t Id() const { return id_; }
    /// Box around the corners of its triangles (positions no triangle uses do not count).
    Vector3 BoundsMin() const { return min_; }
    Vector3 BoundsMax() const { return max_; }

private:
    Mesh() = default;
    MeshData data_;
    std::string name_;
    uint64_t id_ = 0;
    Vector3 min_, max_;
};

// --- scene components ----------------------------------------------------------------------------

/// Draws a primitive or a custom mesh with a material at its object's pose.
class MeshRenderer : public Component {
public:
    MeshKind kind = MeshKind::Box;
    Vector3 size{1, 1, 1};    ///< metres along local X, Y, Z, before the object's own scale
    Vector3 center{0, 0, 0};  ///< local position of the mesh centre
    /// Drawn when kind is Custom. Let go of (reads empty) once the object's destruction is requested:
    /// a level that replaces another is then built where the old one's meshes were.
    std::shared_ptr<const Mesh> mesh;
    Material material;

    /// What is drawn: `mesh` for Custom, the shared primitive otherwise; nullptr draws nothing.
    std::shared_ptr<const Mesh> ResolvedMesh() const;

protected:
    void OnDestroyRequested() override;
};

/// The scene's directional light; the light travels along the object's forward axis. The first
/// effective Light is used; without one, a light from above-front with the default ambient is used.
class Light : public Component {
public:
    Color color = Color::White();
    float intensity = 1.0f;
    Color ambient{0.45f, 0.47f, 0.52f};  ///< added to every lit surface whatever its facing
};

/// A soft dark ellipse under an object (cars), lying flat at the object's height plus `heightOffset`
/// and turning with its heading.
class BlobShadow : public Component {
public:
    float width = 2.6f;          ///< metres across (local X); wider than the car so it shows around it
    float length = 5.2f;         ///< metres along (local Z)
    float heightOffset = 0.03f;  ///< metres above the object's origin
    float opacity = 0.55f;
};

// --- render targets and the renderer -------------------------------------------------------------

/// An off-screen image a Camera can draw into. Created by Renderer::CreateRenderTarget; its GL
/// objects live as long as it and the renderer do.
class RenderTarget {
public:
    ~RenderTarget();
    RenderTarget(const RenderTarget&) = delete;
    RenderTarget& operator=(const RenderTarget&) = delete;
    int Width() const { return width_; }
    int Height() const { return height_; }

    struct Impl;
    Impl& Internals() const { return *impl_; }

private:
    friend class Renderer;
    RenderTarget(std::unique_ptr<Impl> impl, int width, int height);
    std::unique_ptr<Impl> impl_;
    int width_, height_;
};

/// Writes `target`'s pixels (full width and height, top row first) as a PNG to `pngPath`, replacing
/// any file there. False (and logged) when the file cannot be written or the renderer is gone.
bool DumpRenderTexture(const RenderTarget& target, const std::string& pngPath);

/// A picture for the overlay (UI images, icons). Created by the Renderer; lives as long as it and
/// the renderer do.
class Texture {
public:
    ~Texture();
    Texture(const Texture&) = delete;
    Texture& operator=(const Texture&) = delete;
    int Width() const { return width_; }
    int Height() const { return height_; }

    struct Impl;
    Impl& Internals() const { return *impl_; }

private:
    friend class Renderer;
    Texture(std::unique_ptr<Impl> impl, int width, int height);
    std::unique_ptr<Impl> impl_;
    int width_, height_;
};

enum class TextAlign { Left, Center, Right };

/// The 2D layer drawn over everything, in drawable pixels with the origin at the top left and y
/// down. Valid only inside an overlay callback; later calls draw over earlier ones.
class Overlay2D {
public:
    int Width() const { return width_; }
    int Height() const { return height_; }
    void DrawRect(float x, float y, float width, float height, Color color);
    /// Draws one or more lines of UTF-8 text whose first line's top is at `y`; `x` is the left
    /// edge, the centre or the right edge as `align` says. `pixelHeight` is the line height.
    void DrawText(std::string_view text, float x, float y, float pixelHeight, Color color,
                  TextAlign align = TextAlign::Left);
    /// Width in pixels of the widest line of `text` at `pixelHeight`.
    float MeasureText(std::string_view text, float pixelHeight) const;
    /// Draws the part (u0, v0)–(u1, v1) of `texture` (0…1, v down from the top) into the rectangle,
    /// multiplied by `tint`.
    void DrawImage(const Texture& texture, float x, float y, float width, float height,
                   Color tint = Color::White(), float u0 = 0, float v0 = 0, float u1 = 1, float v1 = 1);

    struct Batch;

private:
    friend class Renderer;
    Overlay2D(Batch& batch, int width, int height) : batch_(&batch), width_(width), height_(height) {}
    Batch* batch_;
    int width_, height_;
};

struct RendererSettings {
    bool fog = true;
    float fogStart = 70.0f;  ///< metres from the camera where fog begins
    float fogEnd = 260.0f;   ///< metres where surfaces take the horizon colour fully
    float skyBandDegrees =
        30.0f;  ///< elevation above/below the middle where the top/bottom colour is reached
    /// Elevation (degrees above the horizon) of the pure middle colour. A race camera looks slightly
    /// down at the ground, which hides everything below the horizon; raising the middle lets all
    /// three colours show in the strip of sky above it.
    float skyCenterDegrees = 0.0f;
};

/// What the last Render call cost, for `--profile` and the F3 overlay.
struct FrameStats {
    int drawCalls = 0;
    int triangles = 0;
    int meshInstances = 0;
    int particles = 0;
    int labels = 0;
    double renderCpuMs = 0;  ///< CPU milliseconds spent inside the last Render call
    double frameMs = 0;      ///< wall-clock milliseconds between the last two Present calls
};

/// Draws scenes into a Window's GL context. Created after the Window and destroyed before it.
/// Main thread only.
class Renderer {
public:
    /// Compiles the shaders and builds the shared GL objects. nullptr (and logged) on failure.
    static std::unique_ptr<Renderer> Create(Window& window, const RendererSettings& settings = {});
    ~Renderer();
    Renderer(const Renderer&) = delete;
    Renderer& operator=(const Renderer&) = delete;

    /// Draws every effective Camera of `scene` in `depth` order (each into its target or the
    /// screen), then the overlays and, while F3 has it on, the frame-time overlay. Without a camera
    /// the screen shows the sky seen level along +Z.
    void Render(Scene& scene);
    /// Writes what the last Render drew on screen as a PNG. Valid after Render and before Present.
    bool SaveScreenshot(const std::string& pngPath);
    /// Shows the drawn frame (swaps the window's buffers).
    void Present();

    /// A colour + depth target of `width`×`height` pixels; nullptr (logged) for a bad size or GL failure.
    std::shared_ptr<RenderTarget> CreateRenderTarget(int width, int height);
    /// A texture from RGBA bytes, rows top first; nullptr (logged) for a bad size or no pixels.
    std::shared_ptr<Texture> CreateTexture(int width, int height, const unsigned char* rgba);
    /// A texture from a PNG or JPEG file; nullptr (logged) when it is missing or unreadable.
    std::shared_ptr<Texture> LoadTexture(const std::string& path);

    using OverlayId = int;
    /// Adds a callback that draws into the overlay after the 3D scene, every Render, lowest
    /// `order` first (equal orders in the order added). It may not add or remove overlays.
    OverlayId AddOverlay(std::function<void(Overlay2D&)> draw, int order = 0);
    void RemoveOverlay(OverlayId id);

    /// The canvases to draw after the 3D scene (and before the overlays), as `canvas` laid them out last;
    /// meshes it places under UI elements are drawn there and not by the cameras. nullptr draws none.
    /// The UISystem must outlive the renderer or be unset first.
    void SetCanvas(const ui::UISystem* canvas);

    /// Figures of the last Render and Present.
    const FrameStats& LastFrame() const;
    RendererSettings& Settings();
    Window& GetWindow();

    /// The global sky material ("_Color1" top, "_Color2" horizon, "_Color3" bottom, "_Intensity" a
    /// brightness factor). It exists for the whole process, with or without a renderer, so headless
    /// runs set and read it too. Main thread only.
    static MaterialProperties& SkyMaterial();

    struct Impl;

private:
    explicit Renderer(std::unique_ptr<Impl> impl);
    std::unique_ptr<Impl> impl_;
};

/// Advances what is seen but not simulated: every effective ParticleSystem by `deltaTime`, then the
/// virtual cameras and every CameraBrain. Makes no GL call, so headless runs call it too. The main
/// loop calls it once per frame after tweens and before Render.
void UpdatePresentation(Scene& scene, float deltaTime);

}  // namespace platform
