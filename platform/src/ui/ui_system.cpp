// The UISystem: the layout walk over each canvas tree, hit tests, and the delivery of pointer, key and
// text events.
#include <glm/gtc/matrix_transform.hpp>
#include <glm/gtc/quaternion.hpp>

#include <algorithm>
#include <chrono>
#include <cmath>
#include <exception>

#include "platform/engine.h"
#include "platform/input.h"
#include "platform/log.h"
#include "platform/render.h"
#include "platform/ui/controls.h"
#include "ui/frame.h"

namespace platform::ui {

using detail::Clip;
using detail::Frame;
using detail::Item;

namespace {

// The source name under which FeedAxes reports held areas to the input.
constexpr const char* HoldSource = "hold";

// Scales first, then rotates, then moves. The glm quaternion constructor takes w first, unlike the
// usual x, y, z, w order.
glm::mat4 LocalMatrix(Vector3 position, Quaternion rotation, Vector3 scale) {
    glm::mat4 m = glm::translate(glm::mat4(1.0f), glm::vec3(position.x, position.y, position.z));
    m *= glm::mat4_cast(glm::quat(rotation.w, rotation.x, rotation.y, rotation.z));
    return glm::scale(m, glm::vec3(scale.x, scale.y, scale.z));
}

// Treats the point as lying on the object's z = 0 plane and drops the resulting depth.
Vector2 Apply(const glm::mat4& m, Vector2 p) {
    glm::vec4 v = m * glm::vec4(p.x, p.y, 0.0f, 1.0f);
    return {v.x, v.y};
}

/// The own-space point that `m` (own space -> canvas) puts at canvas point `p`, looking straight at the
/// canvas; nullopt when the plane is seen edge-on.
std::optional<Vector2> Unapply(const glm::mat4& m, Vector2 p) {
    // Matrices in glm are indexed by column first, so a and b are where the x axis goes, and c and
    // d where the y axis goes.
    const float a = m[0][0], b = m[0][1], c = m[1][0], d = m[1][1];
    const float det = a * d - b * c;
    if (std::fabs(det) < 1e-12f)
        return std::nullopt;
    const float x = p.x - m[3][0], y = p.y - m[3][1];
    return Vector2{(d * x - c * y) / det, (-b * x + a * y) / det};
}

// H is a handler interface, so a cast on each component finds it. Disabled components don't count,
// which lets an event pass on to a parent that has an enabled handler.
template <class H>
bool HasHandler(const SceneObject& o) {
    for (const auto& c : o.Components())
        if (c->Enabled() && dynamic_cast<H*>(c.get()))
            return true;
    return false;
}

/// The first object from `from` up through its parents with an enabled handler of type H.
template <class H>
SceneObject* FindHandler(SceneObject* from) {
    for (Transform* t = from ? &from->GetTransform() : nullptr; t; t = t->Parent())
        if (HasHandler<H>(t->Object()))
            return &t->Object();
    return nullptr;
}

// Events are withheld from objects that wait for destruction or sit under an inactive parent, even
// though their handles may still resolve.
bool Reachable(const SceneObject* o) {
    return o && !o->IsDestroyRequested() && o->ActiveInHierarchy();
}

/// Calls `f(handler)` for every enabled H on `o`, each guarded: a handler that throws is logged.
template <class H, class F>
void Send(SceneObject* o, const char* event, F&& f) {
    if (!Reachable(o))
        return;
    // Walks by index and reads the size again each round, because a handler may add components to
    // the object while the loop runs and that would invalidate iterators.
    const auto& components = o->Components();
    for (size_t i = 0; i < components.size(); ++i) {
        Component* c = components[i].get();
        H* h = c->Enabled() ? dynamic_cast<H*>(c) : nullptr;
        if (!h)
            continue;
        try {
            f(*h);
        } catch (const std::exception& e) {
            log::Error("[UISystem] {0}.{1} on '{2}' threw: {3}", c->TypeName(), event, o->Name(), e.what());
        } catch (...) {
            log::Error("[UISystem] {0}.{1} on '{2}' threw an unknown exception", c->TypeName(), event,
                       o->Name());
        }
    }
}

// A null object, such as a hit test that found nothing, is a descendant of nothing.
bool IsDescendantOrSelf(const SceneObject* o, const SceneObject& ancestor) {
    return o && o->GetTransform().IsChildOf(ancestor.GetTransform());
}

}  // namespace

// Gives the anchor as fractions of a rectangle with y up. MiddleRight has the value 5: column 5 %
// 3 = 2 gives x = 1, and row 5 / 3 = 1 gives y = 0.5. This relies on the enumerators being
// numbered row by row from the upper left.
Vector2 AnchorFraction(TextAnchor anchor) {
    const int i = static_cast<int>(anchor);
    return {static_cast<float>(i % 3) * 0.5f, 1.0f - static_cast<float>(i / 3) * 0.5f};
}

// --- RectLayout ---------------------------------------------------------------------------------

Vector2 RectLayout::OffsetMin() const {
    // The lower left corner measured from the lower anchor. With anchoredPosition 10, sizeDelta
    // 100 and pivot 0.5 this is -40, and OffsetMax is 60.
    return anchoredPosition - Vector2::Scale(sizeDelta, pivot);
}

Vector2 RectLayout::OffsetMax() const {
    return anchoredPosition + Vector2::Scale(sizeDelta, Vector2::One() - pivot);
}

void RectLayout::SetOffsets(Vector2 offsetMin, Vector2 offsetMax) {
    // The size must be set first, since the position on the next line is worked out from it.
    sizeDelta = offsetMax - offsetMin;
    anchoredPosition = offsetMin + Vector2::Scale(sizeDelta, pivot);
}

void RectLayout::Fill(Edges edges) {
    anchorMin = {0, 0};
    anchorMax = {1, 1};
    // The right and top edges are negated because offsets point right and up, while an inset goes
    // inward. In a parent 400 wide, left 10 and right 20 give a sizeDelta of -30 and a width of
    // 370.
    SetOffsets({edges.left, edges.bottom}, {-edges.right, -edges.top});
}

// Runs a layout that was requested but not done yet, so the getters below answer for the latest
// request. In a scene without an engine it does nothing and they return what was last recorded.
void RectLayout::EnsureLaidOut() const {
    if (Engine* engine = Object().GetScene().GetEngine())
        engine->UI().EnsureLayout();
}

Rect RectLayout::GetRect() const {
    EnsureLaidOut();
    return rect_;
}

Canvas* RectLayout::GetCanvas() const {
    EnsureLaidOut();
    return canvas_;
}

// The six numbers are a flat affine transform as stored by Walker::Record: where the x axis goes,
// where the y axis goes, then the origin.
Vector2 RectLayout::ToCanvas(Vector2 p) const {
    EnsureLaidOut();
    return {m_[0] * p.x + m_[2] * p.y + m_[4], m_[1] * p.x + m_[3] * p.y + m_[5]};
}

// Undoes ToCanvas. There is no answer when the object is scaled to nothing or seen edge-on, since
// a whole line of points would then land on one spot.
std::optional<Vector2> RectLayout::FromCanvas(Vector2 p) const {
    EnsureLaidOut();
    const float det = m_[0] * m_[3] - m_[1] * m_[2];
    if (std::fabs(det) < 1e-12f)
        return std::nullopt;
    const float x = p.x - m_[4], y = p.y - m_[5];
    return Vector2{(m_[3] * x - m_[2] * y) / det, (-m_[1] * x + m_[0] * y) / det};
}

// --- the layout walk -------------------------------------------------------------------------------

namespace detail {

// Walks one canvas tree from the root down, placing rectangles and appending draw items to the
// frame. A new one is made for each canvas, but the frame and the scratch list are shared between
// them.
struct Walker {
    UISystem& system;
    Frame& frame;
    uint64_t frameNumber;
    Canvas* canvas;
    InputField* focused;
    std::vector<RectLayout*>& children;  // layout group scratch, reused

    /// What a component is to the layout, found once by casts and then kept on the component.
    enum class Kind : uint8_t { Unknown = 0, Other, Rect, Graphic, Group, Mask, Layout, Slider, Field, Mesh };
    // The first match wins, and classes derived from Graphic, such as Pager and HoldArea, count as
    // Graphic. The kind follows from the class and cannot change, so the casts run once per
    // component; a cached 0 means it has not been asked yet.
    static Kind KindOf(const Component& c) {
        if (const auto cached = static_cast<Kind>(c.CachedKind()); cached != Kind::Unknown)
            return cached;
        auto* p = const_cast<Component*>(&c);
        Kind kind = Kind::Other;
        if (dynamic_cast<RectLayout*>(p))
            kind = Kind::Rect;
        else if (dynamic_cast<Graphic*>(p))
            kind = Kind::Graphic;
        else if (dynamic_cast<UIGroup*>(p))
            kind = Kind::Group;
        else if (dynamic_cast<RectMask*>(p))
            kind = Kind::Mask;
        else if (dynamic_cast<LayoutGroup*>(p))
            kind = Kind::Layout;
        else if (dynamic_cast<Slider*>(p))
            kind = Kind::Slider;
        else if (dynamic_cast<InputField*>(p))
            kind = Kind::Field;
        else if (dynamic_cast<MeshRenderer*>(p))
            kind = Kind::Mesh;
        c.CacheKind(static_cast<uint8_t>(kind));
        return kind;
    }

    // What a parent hands down to its children. Each object works on its own copy, so changes
    // reach its subtree but not its siblings. The matrix leads from own space to the canvas, and a
    // clip of -1 means unclipped.
    struct State {
        glm::mat4 m{1.0f};
        Rect rect;
        float alpha = 1;
        bool blocks = true;
        bool hasRect = false;
        int clip = -1;
    };

    /// The canvas root: its rectangle is the screen (above the bottom inset when the canvas keeps it).
    void Root(SceneObject& o, float inset) {
        State s;
        const Vector2 size = canvas->size_;
        // An inset taller than the canvas is cut to its height, so the root's height cannot become
        // negative.
        const float bottom = canvas->useSafeArea ? std::clamp(inset, 0.0f, size.y) : 0.0f;
        RectLayout* rt = o.GetComponent<RectLayout>();
        const Vector2 pivot = rt ? rt->pivot : Vector2::Half();
        const float height = size.y - bottom;
        // Rectangles are relative to the pivot, and the matrix puts the pivot in place. On a 1080
        // by 1920 canvas with an inset of 120 and a centred pivot, the rectangle runs from -900 to
        // 900 around y = 1020, so it covers 120 to 1920.
        s.rect = {-pivot.x * size.x, -pivot.y * height, size.x, height};
        s.m = glm::translate(glm::mat4(1.0f), glm::vec3(pivot.x * size.x, bottom + pivot.y * height, 0.0f));
        s.hasRect = true;
        Visit(o, s, true);
    }

    // Keeps the flat part of the matrix for ToCanvas and FromCanvas, and marks which system laid
    // the rectangle out and in which frame.
    void Record(RectLayout& rt, const State& s) {
        rt.rect_ = s.rect;
        rt.m_[0] = s.m[0][0];
        rt.m_[1] = s.m[0][1];
        rt.m_[2] = s.m[1][0];
        rt.m_[3] = s.m[1][1];
        rt.m_[4] = s.m[3][0];
        rt.m_[5] = s.m[3][1];
        rt.canvas_ = canvas;
        rt.laidOutFrame_ = frameNumber;
        rt.laidOutBy_ = &system;
    }

    int AddClip(const State& s, const State& parent) {
        // Starts inside out so that the first corner sets all four sides. The clip is the upright
        // box around the corners, so a rotated mask clips to its bounds and not to its slanted
        // edges.
        float x0 = 1e30f, y0 = 1e30f, x1 = -1e30f, y1 = -1e30f;
        const Vector2 corners[] = {
            s.rect.Min(), {s.rect.x, s.rect.YMax()}, s.rect.Max(), {s.rect.XMax(), s.rect.y}};
        for (Vector2 c : corners) {
            Vector2 p = Apply(s.m, c);
            x0 = std::min(x0, p.x);
            y0 = std::min(y0, p.y);
            x1 = std::max(x1, p.x);
            y1 = std::max(y1, p.y);
        }
        Clip clip{x0, y0, x1, y1};
        if (parent.clip >= 0) {
            const Clip& outer = frame.clips[static_cast<size_t>(parent.clip)];
            clip = {std::max(clip.x0, outer.x0), std::max(clip.y0, outer.y0), std::min(clip.x1, outer.x1),
                    std::min(clip.y1, outer.y1)};
        }
        // Appended as a new entry, because items outside this mask still refer to the parent's
        // clip by index.
        frame.clips.push_back(clip);
        return static_cast<int>(frame.clips.size()) - 1;
    }

    // The order of steps matters: the object's own rectangle first, then group and clip, then the
    // controls and layout groups that may move children, then its graphics, and the children last.
    void Visit(SceneObject& o, const State& parent, bool root) {
        if (!o.ActiveSelf())
            return;
        RectLayout* rt = nullptr;
        UIGroup* group = nullptr;
        bool mask = false;
        LayoutGroup* layoutGroup = nullptr;
        Slider* slider = nullptr;
        InputField* field = nullptr;
        const MeshRenderer* mesh = nullptr;
        bool graphics = false;
        for (const auto& owned : o.Components()) {
            Component* c = owned.get();
            const Kind kind = KindOf(*c);
            // Taken before the enabled test, so a RectLayout places its object even when it is
            // disabled.
            if (kind == Kind::Rect) {
                rt = static_cast<RectLayout*>(c);
                continue;
            }
            if (!c->Enabled())
                continue;
            switch (kind) {
                case Kind::Graphic:
                    graphics = true;
                    break;
                case Kind::Group:
                    group = static_cast<UIGroup*>(c);
                    break;
                case Kind::Mask:
                    mask = true;
                    break;
                case Kind::Layout:
                    layoutGroup = static_cast<LayoutGroup*>(c);
                    break;
                case Kind::Slider:
                    slider = static_cast<Slider*>(c);
                    break;
                case Kind::Field:
                    field = static_cast<InputField*>(c);
                    break;
                case Kind::Mesh:
                    mesh = static_cast<MeshRenderer*>(c);
                    break;
                default:
                    break;
            }
        }

        State s = parent;
        // The root already has its matrix and rectangle from Root, so its own transform is not
        // applied on top.
        if (root) {
            if (rt)
                Record(*rt, s);
        } else {
            Transform& t = o.GetTransform();
            const Vector3 local = t.LocalPosition();
            if (rt) {
                const Rect& pr = parent.rect;
                // Anchors are fractions of the parent's rectangle. For a parent from -200 to 200,
                // anchors 0.25 and 0.75 span -100 to 100; a sizeDelta of -20 leaves a width of
                // 180, and a pivot of 0.5 puts the object at 0 plus anchoredPosition.
                const Vector2 aMin = pr.Min() + Vector2::Scale(pr.Size(), rt->anchorMin);
                const Vector2 aMax = pr.Min() + Vector2::Scale(pr.Size(), rt->anchorMax);
                const Vector2 size = (aMax - aMin) + rt->sizeDelta;
                const Vector2 at = aMin + Vector2::Scale(aMax - aMin, rt->pivot) + rt->anchoredPosition;
                s.rect = {-rt->pivot.x * size.x, -rt->pivot.y * size.y, size.x, size.y};
                s.hasRect = true;
                // Writes the transform just when x or y differ, so an object that stays put is not
                // touched in every layout. Depth is left to the transform.
                if (local.x != at.x || local.y != at.y)
                    t.SetLocalPosition({at.x, at.y, local.z});
                s.m = parent.m * LocalMatrix({at.x, at.y, local.z}, t.LocalRotation(), t.LocalScale());
                Record(*rt, s);
            } else {
                // An object without a RectLayout is a mere point: children anchored to it hang
                // from its origin, and its graphics cannot be hit.
                s.rect = {};
                s.hasRect = false;
                s.m = parent.m * LocalMatrix(local, t.LocalRotation(), t.LocalScale());
            }
        }
        if (group) {
            // Two nested groups of alpha 0.5 give 0.25. With ignoreParentGroups the inner one
            // stays at 0.5, and hit tests likewise follow this group alone.
            s.alpha = group->ignoreParentGroups ? group->alpha : parent.alpha * group->alpha;
            s.blocks =
                group->ignoreParentGroups ? group->blocksHitTests : parent.blocks && group->blocksHitTests;
        }
        // Done before the graphics are listed, so the mask clips its own object's graphics as well
        // as those of its children.
        if (mask && s.hasRect)
            s.clip = AddClip(s, parent);
        // Control visuals are brought up to date before the children are visited, so parts moved
        // below this object are laid out in the same walk.
        if (slider)
            slider->UpdateVisuals();
        if (field)
            field->UpdateVisuals();
        if (layoutGroup && s.hasRect) {
            // The list is shared by the whole walk. That works because it is filled and used up
            // here, before the visit goes deeper. Inactive children are left out and so are not
            // passed to Arrange.
            children.clear();
            for (Transform* child : o.GetTransform().Children())
                if (child->Object().ActiveSelf())
                    if (auto* crt = child->Object().GetComponent<RectLayout>())
                        children.push_back(crt);
            layoutGroup->Arrange(s.rect, children);
        }

        if (graphics) {
            const auto& components = o.Components();
            for (size_t i = 0; i < components.size(); ++i) {
                if (KindOf(*components[i]) != Kind::Graphic)
                    continue;
                auto* g = static_cast<Graphic*>(components[i].get());
                if (!g->Enabled())
                    continue;
                // Must come before AddCaret below, which reads the caret stops that a text builds
                // along with its mesh.
                g->Rebuild(s.hasRect ? s.rect : Rect{});
                Item item;
                item.kind = Item::Kind::Graphic;
                item.graphic = g;
                item.object = &o;
                // The item outlives this walk and the graphic may not. HitTest checks this before
                // it touches the raw pointer.
                item.life = g->GetLifetime().Weak();
                item.matrix = s.m;
                item.rect = s.rect;
                item.alpha = s.alpha;
                item.clip = s.clip;
                item.hittable = g->hitTestTarget && s.blocks && s.hasRect;
                frame.items.push_back(item);
                // Placed directly after its text, so the caret lies over the text but under
                // whatever comes later in the tree.
                if (focused && focused->textComponent == g)
                    AddCaret(*focused, *static_cast<Text*>(g), item);
            }
        }
        if (mesh && !root) {
            Item item;
            item.kind = Item::Kind::Mesh;
            item.mesh = mesh;
            item.object = &o;
            item.life = mesh->GetLifetime().Weak();
            // The mesh is scaled to its size, then moved to its centre, both within the object's
            // own space.
            item.matrix =
                s.m *
                glm::translate(glm::mat4(1.0f), glm::vec3(mesh->center.x, mesh->center.y, mesh->center.z)) *
                glm::scale(glm::mat4(1.0f), glm::vec3(mesh->size.x, mesh->size.y, mesh->size.z));
            item.alpha = s.alpha;
            item.clip = s.clip;
            frame.items.push_back(item);
            frame.meshes.push_back(mesh);
            frame.hasMeshes = true;
        }

        // Children come after their parent and later siblings after earlier ones. This is the
        // order from back to front, and HitTest reads it in reverse.
        const auto& kids = o.GetTransform().Children();
        for (size_t i = 0; i < kids.size(); ++i) Visit(kids[i]->Object(), s, false);
    }

    void AddCaret(const InputField& f, const Text& text, const Item& textItem) {
        // Blinks at about 1 Hz on the wall clock: it is drawn, never simulated.
        const auto ms = std::chrono::duration_cast<std::chrono::milliseconds>(
                            std::chrono::steady_clock::now().time_since_epoch())
                            .count();
        // Shown for 530 ms and hidden for the next 530, a cycle of 1.06 seconds.
        if ((ms / 530) % 2 == 1)
            return;
        // Starts from the text's item to keep its matrix, alpha and clip, so the caret turns,
        // fades and is cut off with the text.
        Item caret = textItem;
        caret.kind = Item::Kind::Caret;
        caret.graphic = nullptr;
        caret.hittable = false;
        caret.rect = text.CaretRect(f.CaretIndex());
        // Grows with the text but stays visible at small sizes: text drawn at 50 gives 3.5, and
        // below about 43 the minimum of 3 holds.
        caret.rect.width = std::max(3.0f, text.DrawnSize() * 0.07f);
        caret.rect.x -= caret.rect.width * 0.5f;
        caret.color = f.caretColor;
        frame.items.push_back(caret);
    }
};

}  // namespace detail

using detail::Walker;

// --- UISystem --------------------------------------------------------------------------------------

struct UISystem::Pointer {
    // Id 0 is the pointer that stays known when its button goes up; other ids are fingers and are
    // forgotten once lifted.
    long long id = 0;
    Vector2 position;
    Vector2 pressPosition;
    bool down = false;
    bool dragging = false;
    // Set at the press if there is a click target, and cleared when a drag goes to a different
    // object.
    bool eligibleForClick = false;
    // Handles and not plain pointers, since handlers may destroy these objects between two events.
    Handle<SceneObject> press;                 // receives up
    Handle<SceneObject> click;                 // the click target at the press
    Handle<SceneObject> drag;                  // the drag target at the press
    std::vector<Handle<SceneObject>> hovered;  // the hit object and its parents, deepest first
    // Holds the new hover list while it is compared with the old one. The two are swapped
    // afterwards, so their memory is reused.
    std::vector<Handle<SceneObject>> scratch;
};

UISystem::UISystem(Scene& scene, Input* input, UISettings settings)
    : scene_(scene), input_(input), settings_(settings), frame_(std::make_unique<Frame>()) {}

UISystem::~UISystem() {
    // The field may outlive the system and must not go on believing it has focus.
    if (InputField* f = focused_.Get())
        f->focused_ = false;
}

void UISystem::SetBottomInset(float canvasUnits) {
    // Negative and non-finite insets count as 0. The upper limit depends on the canvas and is
    // applied in Walker::Root.
    bottomInset_ = std::isfinite(canvasUnits) ? std::max(0.0f, canvasUnits) : 0.0f;
}

// Just notes the size; the work waits until something asks for a result. Several requests in a row
// cost one layout, done with the last size.
void UISystem::RequestLayout(int width, int height) {
    pendingWidth_ = width;
    pendingHeight_ = height;
    layoutPending_ = true;
}

void UISystem::EnsureLayout() const {
    // The layout is a cache filled on demand, so const queries may trigger it, hence the cast.
    if (layoutPending_)
        const_cast<UISystem*>(this)->Layout(pendingWidth_, pendingHeight_);
}

void UISystem::Layout(int width, int height) {
    // Cleared before the walk. A handler or layout group that asks for a rectangle during the walk
    // would otherwise start another layout inside this one.
    layoutPending_ = false;
    ++frameNumber_;
    Frame& f = *frame_;
    // A minimised window may report a size of 0; at least 1 keeps the scale above zero for the
    // divisions below.
    f.width = std::max(1, width);
    f.height = std::max(1, height);
    screenWidth_ = f.width;
    screenHeight_ = f.height;
    f.canvases.clear();
    f.items.clear();
    f.clips.clear();
    f.meshes.clear();
    f.hasMeshes = false;

    scene_.ForEachObjectOfType<Canvas>([&](Canvas& c) {
        for (Transform* t = c.GetTransform().Parent(); t; t = t->Parent())
            if (t->Object().GetComponent<Canvas>())
                return;  // a nested canvas is a plain object of the outer one
        f.canvases.push_back({&c, 1, {}, 0, 0});
    });
    // insertion sort: stable, and it never asks for a buffer
    for (size_t i = 1; i < f.canvases.size(); ++i)
        for (size_t j = i;
             j > 0 && f.canvases[j].canvas->sortingOrder < f.canvases[j - 1].canvas->sortingOrder; --j)
            std::swap(f.canvases[j], f.canvases[j - 1]);

    InputField* focused = focused_.Get();
    for (detail::CanvasEntry& entry : f.canvases) {
        Canvas& c = *entry.canvas;
        const float refWidth = c.referenceResolution.x > 1 ? c.referenceResolution.x : 1080.0f;
        // The width sets the scale unless that leaves the canvas too low. At 1920 by 1080 with a
        // reference width of 1080 and a minimumHeight of 1600, the first scale of 1.78 gives a
        // height of 607.5, so it becomes 1080 / 1600 = 0.675 and the canvas is about 2844 wide. A
        // minimumHeight of 1 or less turns this off.
        float scale = static_cast<float>(f.width) / refWidth;
        if (static_cast<float>(f.height) / scale < c.minimumHeight && c.minimumHeight > 1)
            scale = static_cast<float>(f.height) / c.minimumHeight;
        c.scale_ = scale;
        c.size_ = {static_cast<float>(f.width) / scale, static_cast<float>(f.height) / scale};
        entry.scale = scale;
        entry.size = c.size_;
        // Items of all canvases share one list. Each entry keeps its own range, so HitTest can use
        // the right scale for each.
        entry.firstItem = f.items.size();
        Walker walker{*this, f, frameNumber_, &c, focused, f.layoutScratch};
        walker.Root(c.Object(), bottomInset_);
        entry.itemCount = f.items.size() - entry.firstItem;
    }
    // OwnsMesh looks meshes up with a binary search, which needs them sorted by address.
    std::sort(f.meshes.begin(), f.meshes.end());
}

bool UISystem::OwnsMesh(const MeshRenderer& renderer) const {
    EnsureLayout();
    return frame_->hasMeshes && std::binary_search(frame_->meshes.begin(), frame_->meshes.end(), &renderer);
}

// Screen points count pixels down from the top, canvas points count units up from the bottom. At a
// height of 1920 and scale 2, screen y 1720 becomes 100.
Vector2 UISystem::ToCanvasPoint(Vector2 screen, int canvasIndex) const {
    const detail::CanvasEntry& e = frame_->canvases[static_cast<size_t>(canvasIndex)];
    return {screen.x / e.scale, (static_cast<float>(frame_->height) - screen.y) / e.scale};
}

// Goes from the front canvas to the back and, within each, from the last item drawn to the first,
// so the topmost match wins. Graphics that are clipped away at the point or do not take hits let
// the search continue below them.
SceneObject* UISystem::HitTest(float x, float y) const {
    EnsureLayout();
    const Frame& f = *frame_;
    for (size_t ci = f.canvases.size(); ci-- > 0;) {
        const detail::CanvasEntry& e = f.canvases[ci];
        const Vector2 p = ToCanvasPoint({x, y}, static_cast<int>(ci));
        for (size_t i = e.firstItem + e.itemCount; i-- > e.firstItem;) {
            const Item& item = f.items[i];
            if (item.kind != Item::Kind::Graphic || !item.hittable || item.life.expired())
                continue;
            if (item.clip >= 0 && !f.clips[static_cast<size_t>(item.clip)].Contains(p))
                continue;
            auto local = Unapply(item.matrix, p);
            if (!local || !item.rect.Contains(*local))
                continue;
            // changed since the layout: switched off or deactivated by an earlier event
            if (!item.graphic->Enabled() || !item.graphic->hitTestTarget || !Reachable(item.object))
                continue;
            return item.object;
        }
    }
    return nullptr;
}

// The way back from ToCanvasPoint: a fraction of the rectangle, with 0, 0 at its lower left,
// becomes a screen pixel. Gives nothing for a rectangle that the layout did not place.
std::optional<Vector2> UISystem::ScreenPoint(const RectLayout& rect, Vector2 normalized) const {
    EnsureLayout();
    if (!WasLaidOut(rect) || !rect.canvas_)
        return std::nullopt;
    const Rect r = rect.GetRect();
    const Vector2 c = rect.ToCanvas(r.Min() + Vector2::Scale(r.Size(), normalized));
    const float scale = rect.canvas_->ScaleFactor();
    return Vector2{c.x * scale, static_cast<float>(screenHeight_) - c.y * scale};
}

bool UISystem::Tap(const RectLayout& rect, long long pointerId) {
    EnsureLayout();
    auto at = ScreenPoint(rect);
    if (!at)
        return false;
    // Looked up before the events go out, because the handlers may move or hide what was hit. The
    // press is sent even if something covers the rectangle, as a real tap would be; the result
    // tells whether the tap reached it.
    SceneObject* hit = HitTest(at->x, at->y);
    InjectPointer({PointerInput::Kind::Down, pointerId, at->x, at->y});
    InjectPointer({PointerInput::Kind::Up, pointerId, at->x, at->y});
    return IsDescendantOrSelf(hit, rect.Object());
}

// Pointers are held by unique_ptr, so the address returned here stays the same when others are
// added.
UISystem::Pointer* UISystem::FindPointer(long long id) {
    for (auto& p : pointers_)
        if (p->id == id)
            return p.get();
    return nullptr;
}

namespace {

PointerInfo MakeData(UISystem& system, SceneObject* target, SceneObject* hit, long long id, Vector2 position,
                     Vector2 press, Vector2 delta, bool dragging) {
    PointerInfo d;
    d.system = &system;
    d.pointerId = id;
    d.position = position;
    d.pressPosition = press;
    d.delta = delta;
    d.target = target;
    d.hit = hit;
    d.dragging = dragging;
    // The canvas scale comes from the nearest RectLayout at or above the target. If none belongs
    // to a canvas the scale is 1, and canvasPosition is in pixels with y up.
    const RectLayout* rt = nullptr;
    for (Transform* t = target ? &target->GetTransform() : nullptr; t && !rt; t = t->Parent())
        rt = t->Object().GetComponent<RectLayout>();
    const float scale = rt && rt->GetCanvas() ? rt->GetCanvas()->ScaleFactor() : 1.0f;
    d.canvasPosition = {position.x / scale, (static_cast<float>(system.ScreenHeight()) - position.y) / scale};
    return d;
}

}  // namespace

// Compares the chain of hovered objects with the previous one, so a move from a button to its own
// label sends no exit to the button. Exits go out first, from the deepest object up, then enters
// from the outermost down.
void UISystem::UpdateHover(Pointer& p, SceneObject* hit) {
    std::vector<Handle<SceneObject>>& next = p.scratch;
    next.clear();
    for (Transform* t = hit ? &hit->GetTransform() : nullptr; t; t = t->Parent())
        next.emplace_back(&t->Object());
    auto contains = [](const std::vector<Handle<SceneObject>>& list, SceneObject* o) {
        for (const auto& h : list)
            if (h.Get() == o)
                return true;
        return false;
    };
    for (const auto& old : p.hovered) {
        SceneObject* o = old.Get();
        if (!o || contains(next, o))
            continue;
        PointerInfo d = MakeData(*this, o, hit, p.id, p.position, p.pressPosition, {}, p.dragging);
        Send<PointerExitReceiver>(o, "OnPointerExit", [&](PointerExitReceiver& h) { h.OnPointerExit(d); });
    }
    for (size_t i = next.size(); i-- > 0;) {
        SceneObject* o = next[i].Get();
        if (!o || contains(p.hovered, o))
            continue;
        PointerInfo d = MakeData(*this, o, hit, p.id, p.position, p.pressPosition, {}, p.dragging);
        Send<PointerEnterReceiver>(o, "OnPointerEnter",
                                   [&](PointerEnterReceiver& h) { h.OnPointerEnter(d); });
    }
    p.hovered.swap(next);
}

void UISystem::EndPress(Pointer& p, bool released, Vector2 screen) {
    SceneObject* hit = released ? HitTest(screen.x, screen.y) : nullptr;
    SceneObject* press = p.press.Get();
    SceneObject* click = p.click.Get();
    SceneObject* drag = p.drag.Get();
    const bool dragging = p.dragging;
    // A click needs the release to find the same click handler as the press. Comparing handlers
    // and not hit objects lets a press on a button's label and a release on its edge still count.
    const bool clicks =
        released && p.eligibleForClick && click && FindHandler<PointerClickReceiver>(hit) == click;
    // The press is cleared before any handler runs, so an event injected from within a handler
    // finds it already over. What the messages need was copied above.
    p.down = false;
    p.dragging = false;
    p.eligibleForClick = false;
    p.press.Reset();
    p.click.Reset();
    p.drag.Reset();
    if (press) {
        PointerInfo d = MakeData(*this, press, hit, p.id, screen, p.pressPosition, {}, dragging);
        d.cancelled = !released;
        Send<PointerUpReceiver>(press, "OnPointerUp", [&](PointerUpReceiver& h) { h.OnPointerUp(d); });
    }
    if (clicks) {
        PointerInfo d = MakeData(*this, click, hit, p.id, screen, p.pressPosition, {}, dragging);
        Send<PointerClickReceiver>(click, "OnPointerClick",
                                   [&](PointerClickReceiver& h) { h.OnPointerClick(d); });
    }
    // The drag's end comes after up and click. A cancelled one is still sent, so that the receiver
    // can settle; Pager then snaps without a flick.
    if (dragging && drag) {
        PointerInfo d = MakeData(*this, drag, hit, p.id, screen, p.pressPosition, {}, true);
        d.cancelled = !released;
        Send<EndDragReceiver>(drag, "OnEndDrag", [&](EndDragReceiver& h) { h.OnEndDrag(d); });
    }
}

void UISystem::InjectPointer(const PointerInput& in) {
    EnsureLayout();
    const Vector2 screen{in.x, in.y};
    if (!std::isfinite(in.x) || !std::isfinite(in.y))
        return;  // a broken driver's event moves nothing
    Pointer* p = FindPointer(in.id);
    const bool finger = in.id != 0;
    auto forget = [&](Pointer* gone) {
        std::erase_if(pointers_, [gone](const std::unique_ptr<Pointer>& q) { return q.get() == gone; });
    };

    switch (in.kind) {
        case PointerInput::Kind::Down: {
            // A second down without an up means the up was lost. The earlier press ends as
            // cancelled, without a click.
            if (p && p->down)
                EndPress(*p, false, p->position);
            if (!p) {
                pointers_.push_back(std::make_unique<Pointer>());
                p = pointers_.back().get();
                p->id = in.id;
            }
            p->position = screen;
            SceneObject* hit = HitTest(screen.x, screen.y);
            UpdateHover(*p, hit);
            // Focus ends before the press is delivered, so a button's handler already finds the
            // edited text reported through onEndEdit.
            if (InputField* f = focused_.Get(); f && !IsDescendantOrSelf(hit, f->Object()))
                Unfocus(f, true);
            p->down = true;
            p->dragging = false;
            p->pressPosition = screen;
            SceneObject* down = FindHandler<PointerDownReceiver>(hit);
            SceneObject* click = FindHandler<PointerClickReceiver>(hit);
            SceneObject* drag = FindHandler<DragReceiver>(hit);
            // An object may handle the start of a drag without handling its moves, so that
            // interface is tried second.
            if (!drag)
                drag = FindHandler<BeginDragReceiver>(hit);
            // Without a down handler the click target takes this place, so it still hears of the
            // up or the cancel.
            p->press = down ? down : click;
            p->click = click;
            p->drag = drag;
            p->eligibleForClick = click != nullptr;
            if (down) {
                PointerInfo d = MakeData(*this, down, hit, p->id, screen, screen, {}, false);
                Send<PointerDownReceiver>(down, "OnPointerDown",
                                          [&](PointerDownReceiver& h) { h.OnPointerDown(d); });
            }
            break;
        }
        case PointerInput::Kind::Move: {
            if (!p) {
                if (finger)
                    break;  // a finger that never went down here
                pointers_.push_back(std::make_unique<Pointer>());
                p = pointers_.back().get();
                p->id = in.id;
                // A pointer seen for the first time starts where it is, so its first delta is zero
                // and not a jump from the origin.
                p->position = screen;
            }
            const Vector2 delta = screen - p->position;
            p->position = screen;
            SceneObject* hit = HitTest(screen.x, screen.y);
            UpdateHover(*p, hit);
            if (!p->down)
                break;
            SceneObject* drag = p->drag.Get();
            // The distance is in screen pixels from the press, not from the last move, so a slow
            // drag adds up to the threshold too.
            if (!p->dragging && drag &&
                (screen - p->pressPosition).Magnitude() >= settings_.dragThresholdPixels) {
                p->dragging = true;
                PointerInfo d = MakeData(*this, drag, hit, p->id, screen, p->pressPosition, delta, true);
                Send<BeginDragReceiver>(drag, "OnBeginDrag", [&](BeginDragReceiver& h) { h.OnBeginDrag(d); });
                // a drag taken by another object (a pager under a button) ends the press without a click
                if (SceneObject* press = p->press.Get(); press && press != drag) {
                    PointerInfo up = MakeData(*this, press, hit, p->id, screen, p->pressPosition, {}, true);
                    up.cancelled = true;
                    Send<PointerUpReceiver>(press, "OnPointerUp",
                                            [&](PointerUpReceiver& h) { h.OnPointerUp(up); });
                    p->press.Reset();
                }
                if (p->click.Get() != drag)
                    p->eligibleForClick = false;
            }
            // The handle is read again because the begin handler may have destroyed the object.
            // The first OnDrag follows OnBeginDrag in the same event, so the distance covered up
            // to the threshold is not lost.
            if (p->dragging && (drag = p->drag.Get())) {
                PointerInfo d = MakeData(*this, drag, hit, p->id, screen, p->pressPosition, delta, true);
                Send<DragReceiver>(drag, "OnDrag", [&](DragReceiver& h) { h.OnDrag(d); });
            }
            break;
        }
        case PointerInput::Kind::Up: {
            if (!p)
                break;
            p->position = screen;
            if (p->down)
                EndPress(*p, true, screen);
            if (finger) {
                UpdateHover(*p, nullptr);  // a lifted finger is over nothing
                forget(p);
            } else {
                // The mouse stays on the screen after the release, and the handlers may have
                // changed what lies under it, so the hit is looked up anew.
                UpdateHover(*p, HitTest(screen.x, screen.y));
            }
            break;
        }
        case PointerInput::Kind::Cancel: {
            if (!p)
                break;
            // Ends at the pointer's last known position; the one in a cancel event is not used.
            if (p->down)
                EndPress(*p, false, p->position);
            UpdateHover(*p, nullptr);
            forget(p);
            break;
        }
    }
    FeedAxes();
}

// Ends all presses as cancelled and takes every pointer off what it hovered, the mouse included.
// The axes are fed once at the end, when no pointer is left.
void UISystem::CancelPointers() {
    while (!pointers_.empty()) {
        Pointer& p = *pointers_.back();
        if (p.down)
            EndPress(p, false, p.position);
        UpdateHover(p, nullptr);
        pointers_.pop_back();
    }
    FeedAxes();
}

void UISystem::FeedAxes() {
    if (!input_)
        return;
    // Axes stay listed at 0 once they have been fed. Dropping them on release would leave the
    // input with the last held value.
    for (auto& axis : fedAxes_) axis.second = 0;
    scene_.ForEachObjectOfType<HoldArea>([&](HoldArea& area) {
        if (!area.IsHeld() || area.axis.empty())
            return;
        auto it = std::find_if(fedAxes_.begin(), fedAxes_.end(),
                               [&](const auto& a) { return a.first == area.axis; });
        if (it == fedAxes_.end()) {
            fedAxes_.emplace_back(area.axis, 0.0f);
            it = fedAxes_.end() - 1;
        }
        // If several held areas share an axis, the strongest wins and they do not add up: -1 beats
        // 0.5, whichever comes first.
        if (std::fabs(area.value) > std::fabs(it->second))
            it->second = area.value;
    });
    for (const auto& [axis, value] : fedAxes_) input_->SetAxisSource(axis, HoldSource, value);
}

// --- focus and keys --------------------------------------------------------------------------------

InputField* UISystem::FocusedField() const {
    // The handle and the field's own flag must agree before key or text input is passed on.
    InputField* f = focused_.Get();
    return f && f->focused_ ? f : nullptr;
}

void UISystem::Focus(InputField* field) {
    if (!field || focused_.Get() == field)
        return;
    // The old field ends first, so the text input handler hears false and then true, and ends up
    // switched on.
    if (InputField* old = focused_.Get())
        Unfocus(old, true);
    focused_ = field;
    field->focused_ = true;
    field->system_ = this;
    // Remembers the text so that Unfocus can tell whether it was edited. The caret starts behind
    // the last byte.
    field->atFocus_ = field->text;
    field->caret_ = field->text.size();
    if (textInputHandler_)
        textInputHandler_(true);
}

void UISystem::Unfocus(InputField* field, bool endEdit) {
    if (!field || focused_.Get() != field)
        return;
    // Focus is fully given up before the listener runs, so that it may focus another field, or
    // this one again, without being undone here.
    focused_.Reset();
    field->focused_ = false;
    if (textInputHandler_)
        textInputHandler_(false);
    if (endEdit && field->text != field->atFocus_) {
        const std::string edited = field->text;  // a listener may change the field
        field->onEndEdit.Invoke(edited);
    }
}

void UISystem::InjectKey(std::string_view key, bool down) {
    // Fields act on the press of a key; releases are ignored.
    if (!down)
        return;
    if (InputField* f = FocusedField(); f && Reachable(&f->Object()))
        f->HandleKey(key);
}

void UISystem::InjectText(std::string_view utf8) {
    // Text for a field that has been hidden or is about to be destroyed is dropped, though the
    // field keeps its focus.
    if (InputField* f = FocusedField(); f && Reachable(&f->Object()))
        f->HandleText(utf8);
}

}  // namespace platform::ui
