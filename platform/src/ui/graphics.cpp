// Graphics and their rebuilds, mesh modifiers, images and sprites.
#include "platform/ui/graphics.h"

#include <algorithm>
#include <array>
#include <atomic>
#include <cmath>
#include <exception>

#include "platform/log.h"
#include "render/png.h"

namespace platform::ui {

namespace {

// Turns UI graphics into triangle meshes and holds the sprites they show. Rebuild drives it: when
// the settings, the rectangle or the dirty flag call for it, it clears the mesh, lets PopulateMesh
// fill it and then passes it through the enabled modifiers on the same object. An Image detects
// changes by comparing a snapshot of its settings with the previous one, and builds a plain,
// sliced, linearly filled or radially filled shape. Sprites draw their ids from the shared counter
// below and take a new one when a picture is loaded, which makes the images showing them rebuild.
std::atomic<uint64_t> g_nextSpriteId{1};

CanvasVertex V(float x, float y, float u, float v) {
    CanvasVertex out;
    out.position = {x, y, 0};
    out.uv = {u, v};
    return out;
}

}  // namespace

// --- vertices and modifiers ------------------------------------------------------------------------

void VertexList::AddQuad(const CanvasVertex& ll, const CanvasVertex& ul, const CanvasVertex& ur,
                         const CanvasVertex& lr) {
    // Taken before the insert, so the indices are right in a list that already has vertices: with
    // 8 present, the triangles are 8, 9, 10 and 10, 11, 8, sharing the diagonal from lower left to
    // upper right.
    const int base = Count();
    vertices_.insert(vertices_.end(), {ll, ul, ur, lr});
    AddTriangle(base, base + 1, base + 2);
    AddTriangle(base + 2, base + 3, base);
}

// A modifier has no mesh of its own, so a change to it is passed on to the graphics beside it on
// the same object.
void MeshModifier::SetGraphicDirty() {
    for (const auto& c : Object().Components())
        if (auto* g = dynamic_cast<Graphic*>(c.get()))
            g->SetVerticesDirty();
}

bool Graphic::Rebuild(const Rect& rect) {
    const bool changed = SettingsChanged();  // always asked, so the remembered settings stay current
    if (!dirty_ && !changed && rect == builtRect_)
        return false;
    mesh_.Clear();
    PopulateMesh(mesh_, rect);
    const auto& components = Object().Components();
    // Modifiers run in component order, each working on the result of the one before, so
    // reordering components can change the picture.
    for (size_t i = 0; i < components.size(); ++i) {
        auto* m = dynamic_cast<MeshModifier*>(components[i].get());
        if (!m || !m->Enabled())
            continue;
        try {
            m->ModifyMesh(mesh_);
        } catch (const std::exception& e) {
            // A modifier that throws is logged and the next one still runs. Whatever it had
            // already changed in the mesh stays, and the rebuild counts as done, so it is not
            // repeated until something changes.
            log::Error("[Graphic] {0}.ModifyMesh on '{1}' threw: {2}", m->TypeName(), Object().Name(),
                       e.what());
        }
    }
    builtRect_ = rect;
    dirty_ = false;
    ++meshVersion_;
    return true;
}

// --- sprites ---------------------------------------------------------------------------------------

Sprite::Sprite() : id_(g_nextSpriteId++) {}

std::shared_ptr<Sprite> Sprite::FromPixels(int width, int height, std::vector<unsigned char> rgba,
                                           std::string name, Edges border) {
    // The size limits are tested before the product is used, so the byte count cannot overflow. A
    // 100x50 picture needs 20000 bytes.
    if (width < 1 || height < 1 || width > 8192 || height > 8192 ||
        rgba.size() < static_cast<size_t>(width) * static_cast<size_t>(height) * 4) {
        log::Error("[Sprite::FromPixels] {0}: a {1}x{2} picture needs {3} bytes, got {4}", name, width,
                   height,
                   static_cast<size_t>(std::max(width, 0)) * static_cast<size_t>(std::max(height, 0)) * 4,
                   rgba.size());
        return nullptr;
    }
    auto s = std::make_shared<Sprite>();
    s->width_ = width;
    s->height_ = height;
    s->pixels_ = std::move(rgba);
    // Surplus bytes are cut off, so the buffer holds exactly four bytes per pixel.
    s->pixels_.resize(static_cast<size_t>(width) * static_cast<size_t>(height) * 4);
    s->name_ = std::move(name);
    s->border = border;
    return s;
}

// Decodes into locals and touches the sprite only after the last check, so a failed load leaves
// the previous picture and id in place and only fills `error`.
bool Sprite::LoadPicture(const std::filesystem::path& file, std::string& error) {
    int w = 0, h = 0;
    std::vector<unsigned char> rgba;
    std::error_code ec;
    if (!std::filesystem::is_regular_file(file, ec)) {
        error = "there is no such file";
        return false;
    }
    if (!png::Decode(file.string(), w, h, rgba, error))
        return false;
    if (w > 8192 || h > 8192) {
        error = "a " + std::to_string(w) + "x" + std::to_string(h) + " picture is larger than 8192x8192";
        return false;
    }
    width_ = w;
    height_ = h;
    pixels_ = std::move(rgba);
    // The sprite object stays the same, so the new id is what tells an Image that the picture
    // behind its pointer has changed.
    id_ = g_nextSpriteId++;
    return true;
}

// --- images ----------------------------------------------------------------------------------------

Vector2 Image::NativeSize() const {
    if (!sprite || !sprite->HasPicture())
        return {};
    // A scale of zero or less counts as 1, which avoids dividing by zero. At 100 pixels per unit a
    // 200 pixel wide sprite is 2 units wide.
    const float ppu = sprite->pixelsPerUnit > 0 ? sprite->pixelsPerUnit : 1.0f;
    return {static_cast<float>(sprite->Width()) / ppu, static_cast<float>(sprite->Height()) / ppu};
}

Image::Shape Image::CurrentShape() const {
    Shape s;
    s.sprite = DrawnSprite();
    // Kept beside the pointer, because loading another picture into the same sprite changes only
    // the id. Sprite ids start at 1, so 0 stands for no sprite.
    s.spriteId = s.sprite ? s.sprite->Id() : 0;
    s.border = s.sprite ? s.sprite->border : Edges{};
    s.type = type;
    s.fillMethod = fillMethod;
    s.fillOrigin = fillOrigin;
    s.fillAmount = fillAmount;
    s.fillClockwise = fillClockwise;
    s.preserveAspect = preserveAspect;
    s.fillCenter = fillCenter;
    s.pixelsPerUnitMultiplier = pixelsPerUnitMultiplier;
    return s;
}

bool Image::SettingsChanged() {
    Shape now = CurrentShape();
    if (now == built_)
        return false;
    // Asking also stores the answer: a second call without further changes returns false, so a
    // caller that ignores the result loses the change.
    built_ = now;
    return true;
}

namespace {

void SimpleQuad(VertexList& out, const Rect& r, float u0 = 0, float v0 = 0, float u1 = 1, float v1 = 1) {
    if (r.width <= 0 || r.height <= 0)
        return;
    out.AddQuad(V(r.x, r.y, u0, v0), V(r.x, r.YMax(), u0, v1), V(r.XMax(), r.YMax(), u1, v1),
                V(r.XMax(), r.y, u1, v0));
}

// Cuts the picture into a 3x3 grid: corners keep their size, edges stretch along one axis and the
// centre along both. `unitsPerPixel` converts the border from picture pixels to the units of the
// rectangle.
void Sliced(VertexList& out, const Rect& r, const Sprite& sprite, float unitsPerPixel, bool center) {
    const Edges& b = sprite.border;
    const float w = static_cast<float>(sprite.Width()), h = static_cast<float>(sprite.Height());
    float left = std::max(0.0f, b.left) * unitsPerPixel, right = std::max(0.0f, b.right) * unitsPerPixel;
    float bottom = std::max(0.0f, b.bottom) * unitsPerPixel, top = std::max(0.0f, b.top) * unitsPerPixel;
    // a rectangle smaller than its borders shrinks them alike, so corners never overlap
    if (left + right > r.width && left + right > 0) {
        // Borders of 30 and 10 in a width of 20 give k = 0.5, so they become 15 and 5 and the
        // middle column vanishes.
        const float k = r.width / (left + right);
        left *= k;
        right *= k;
    }
    if (bottom + top > r.height && bottom + top > 0) {
        const float k = r.height / (bottom + top);
        bottom *= k;
        top *= k;
    }
    const std::array<float, 4> xs{r.x, r.x + left, r.XMax() - right, r.XMax()};
    const std::array<float, 4> ys{r.y, r.y + bottom, r.YMax() - top, r.YMax()};
    // Taken from the unscaled border, so a shrunken corner still shows its whole part of the
    // picture, only smaller. A border of 16 in a 64 pixel picture ends at 0.25.
    const std::array<float, 4> us{0, std::clamp(b.left / w, 0.0f, 1.0f),
                                  std::clamp(1 - b.right / w, 0.0f, 1.0f), 1};
    const std::array<float, 4> vs{0, std::clamp(b.bottom / h, 0.0f, 1.0f),
                                  std::clamp(1 - b.top / h, 0.0f, 1.0f), 1};
    for (int j = 0; j < 3; ++j)
        for (int i = 0; i < 3; ++i) {
            if (!center && i == 1 && j == 1)
                continue;
            // A missing border or a squeezed-out middle leaves a column or row without extent; it
            // gets no quad.
            if (xs[i + 1] - xs[i] <= 0 || ys[j + 1] - ys[j] <= 0)
                continue;
            out.AddQuad(V(xs[i], ys[j], us[i], vs[j]), V(xs[i], ys[j + 1], us[i], vs[j + 1]),
                        V(xs[i + 1], ys[j + 1], us[i + 1], vs[j + 1]), V(xs[i + 1], ys[j], us[i + 1], vs[j]));
        }
}

/// The point where the ray from the rectangle's centre at `angle` (radians, 0 = right, counter-clockwise)
/// leaves the rectangle.
Vector2 EdgePoint(const Rect& r, float angle) {
    const Vector2 c = r.Center();
    const float dx = std::cos(angle), dy = std::sin(angle);
    // Becomes the shortest distance at which the ray meets a side. In a 200x100 rectangle at 45
    // degrees the right side is about 141 away and the top about 71, so the ray leaves through the
    // top. Directions nearly parallel to a side skip it, which avoids dividing by almost zero.
    float t = 1e30f;
    if (dx > 1e-7f)
        t = std::min(t, (r.XMax() - c.x) / dx);
    if (dx < -1e-7f)
        t = std::min(t, (r.x - c.x) / dx);
    if (dy > 1e-7f)
        t = std::min(t, (r.YMax() - c.y) / dy);
    if (dy < -1e-7f)
        t = std::min(t, (r.y - c.y) / dy);
    return {c.x + dx * t, c.y + dy * t};
}

// Builds a fan of triangles around the centre, from the starting side through each corner the
// sweep passes to its end.
void Radial(VertexList& out, const Rect& r, float amount, int origin, bool clockwise) {
    if (amount <= 0 || r.width <= 0 || r.height <= 0)
        return;
    constexpr float Tau = 2 * Pi;
    const float starts[] = {-Pi / 2, 0, Pi / 2, Pi};  // bottom, right, top, left
    const float start = starts[std::clamp(origin, 0, 3)];
    const float sweep = std::min(amount, 1.0f) * Tau;
    const float dir = clockwise ? -1.0f : 1.0f;
    // Texture coordinates follow from the position alone, so the picture stays still while the fan
    // uncovers it.
    auto uv = [&](Vector2 p) { return V(p.x, p.y, (p.x - r.x) / r.width, (p.y - r.y) / r.height); };
    const int center = out.Add(uv(r.Center()));
    int previous = out.Add(uv(EdgePoint(r, start)));
    // the rectangle's corners the sweep passes, in the order it passes them
    const Vector2 c = r.Center();
    const Vector2 corners[] = {{r.XMax(), r.YMax()}, {r.x, r.YMax()}, {r.x, r.y}, {r.XMax(), r.y}};
    std::array<float, 4> passed{};
    int count = 0;
    for (Vector2 corner : corners) {
        float a = std::atan2(corner.y - c.y, corner.x - c.x);
        // Adding two full turns keeps the fmod argument positive. In a square filled
        // counter-clockwise from the bottom, the upper-right corner lies at 3π/4, so it is passed
        // once the amount exceeds 0.375; clockwise it lies at 5π/4.
        float along = std::fmod((a - start) * dir + 2 * Tau, Tau);  // 0…2π in the sweep's direction
        // A corner that coincides with the start or the end is left out, as that point is added
        // anyway and would give an empty triangle.
        if (along > 1e-6f && along < sweep - 1e-6f)
            passed[static_cast<size_t>(count++)] = along;
    }
    for (int i = 1; i < count; ++i)  // at most four: insertion order
        for (int j = i; j > 0 && passed[static_cast<size_t>(j)] < passed[static_cast<size_t>(j - 1)]; --j)
            std::swap(passed[static_cast<size_t>(j)], passed[static_cast<size_t>(j - 1)]);
    for (int i = 0; i < count; ++i) {
        // Without a vertex at the corner, the straight line between points on two sides would cut
        // it off.
        const int next = out.Add(uv(EdgePoint(r, start + dir * passed[static_cast<size_t>(i)])));
        out.AddTriangle(center, previous, next);
        previous = next;
    }
    const int last = out.Add(uv(EdgePoint(r, start + dir * sweep)));
    out.AddTriangle(center, previous, last);
}

}  // namespace

void Image::PopulateMesh(VertexList& out, const Rect& rect) {
    const Sprite* s = DrawnSprite();
    switch (type) {
        case ImageType::Sliced:
            // Without a sprite there are no borders to slice by, so the image falls through to the
            // plain quad at the end.
            if (s) {
                const float ppu = s->pixelsPerUnit > 0 ? s->pixelsPerUnit : 1.0f;
                // At 100 pixels per unit and a multiplier of 2 this is 0.02, so a 10 pixel border
                // is 0.2 units wide.
                const float k = (pixelsPerUnitMultiplier > 0 ? pixelsPerUnitMultiplier : 1.0f) / ppu;
                Sliced(out, rect, *s, k, fillCenter);
                return;
            }
            break;
        case ImageType::Filled: {
            // An amount that is not finite counts as empty, so it cannot put invalid positions
            // into the mesh.
            const float a = std::isfinite(fillAmount) ? mathf::Clamp01(fillAmount) : 0.0f;
            if (a <= 0)
                return;
            if (fillMethod == FillMethod::Radial360) {
                Radial(out, rect, a, fillOrigin, fillClockwise);
                return;
            }
            Rect part = rect;
            float u0 = 0, v0 = 0, u1 = 1, v1 = 1;
            if (fillMethod == FillMethod::Horizontal) {
                // Rectangle and texture are cut by the same fraction, so the picture is uncovered
                // and not squeezed. With width 200, amount 0.25 and origin 1, the last 50 units
                // show the texture from 0.75 to 1.
                part.width = rect.width * a;
                if (fillOrigin == 1) {
                    part.x = rect.XMax() - part.width;
                    u0 = 1 - a;
                } else {
                    u1 = a;
                }
            } else {
                part.height = rect.height * a;
                if (fillOrigin == 1) {
                    part.y = rect.YMax() - part.height;
                    v0 = 1 - a;
                } else {
                    v1 = a;
                }
            }
            SimpleQuad(out, part, u0, v0, u1, v1);
            return;
        }
        case ImageType::Simple:
            break;
    }
    Rect r = rect;
    // Fits the sprite inside the rectangle and centres it. A square sprite in 200x100 becomes
    // 100x100, moved right by 50; a rectangle narrower than the sprite's shape shrinks in height
    // instead.
    if (preserveAspect && s && rect.width > 0 && rect.height > 0) {
        const float aspect = static_cast<float>(s->Width()) / static_cast<float>(s->Height());
        if (rect.width / rect.height > aspect) {
            r.width = rect.height * aspect;
            r.x = rect.x + (rect.width - r.width) * 0.5f;
        } else {
            r.height = rect.width / aspect;
            r.y = rect.y + (rect.height - r.height) * 0.5f;
        }
    }
    SimpleQuad(out, r);
}

}  // namespace platform::ui
