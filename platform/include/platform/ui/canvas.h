// The screen-space UI canvas: rectangles laid out in canvas units, canvases, canvas groups, masks and
// layout groups, and the UISystem that lays them out, hit-tests them and delivers pointer events.
//
// Canvas units: a canvas is 1080 units wide (its reference width) whatever the window, y up, with its
// origin at the lower left of the screen; a 540×960 window shows 1080×1920 units at half scale, a
// taller phone shows more units of height. Every UI object carries a RectLayout; objects under a UI
// object without one (3D models) are placed by their Transform alone, in canvas units.
//
// Layout, hit testing and events are plain maths with no window or GL, so headless runs, tests and
// the autoplay driver use the same UI a person sees. Everything here is main-thread only.
#pragma once

#include <cstdint>
#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

#include "platform/math.h"
#include "platform/scene.h"

namespace platform {
class Input;
class MeshRenderer;
}  // namespace platform

namespace platform::ui {

class UISystem;
class Canvas;
class Graphic;
class InputField;
namespace detail {
struct Frame;
struct Walker;
}  // namespace detail

/// An axis-aligned rectangle: in a UI object's own space it is relative to the object's pivot.
struct Rect {
    float x = 0, y = 0, width = 0, height = 0;

    constexpr float XMax() const { return x + width; }
    constexpr float YMax() const { return y + height; }
    constexpr Vector2 Min() const { return {x, y}; }
    constexpr Vector2 Max() const { return {x + width, y + height}; }
    constexpr Vector2 Size() const { return {width, height}; }
    constexpr Vector2 Center() const { return {x + width * 0.5f, y + height * 0.5f}; }
    /// Edges included.
    constexpr bool Contains(Vector2 p) const {
        return p.x >= x && p.x <= x + width && p.y >= y && p.y <= y + height;
    }
    constexpr bool operator==(const Rect&) const = default;
};

/// Four distances inward from the edges of a rectangle (canvas units): a layout group's padding, a
/// sprite's nine-slice border (sprite pixels).
struct Edges {
    float left = 0, right = 0, top = 0, bottom = 0;
    constexpr bool operator==(const Edges&) const = default;
};

/// Nine-way alignment: of text in its rectangle, of children in a layout group.
enum class TextAnchor : uint8_t {
    UpperLeft,
    UpperCenter,
    UpperRight,
    MiddleLeft,
    MiddleCenter,
    MiddleRight,
    LowerLeft,
    LowerCenter,
    LowerRight
};
/// 0 left, 0.5 centre, 1 right / 0 bottom, 0.5 middle, 1 top.
Vector2 AnchorFraction(TextAnchor anchor);

/// Where a UI object's rectangle lies in its parent's: the anchors pick a point (anchorMin ==
/// anchorMax) or a stretch of the parent's rectangle (fractions 0…1 of its width and height); the
/// rectangle is the anchor area grown by sizeDelta, and its pivot stands anchoredPosition away from the
/// anchor point the pivot picks. Example: anchors (0.5, 1), pivot (0.5, 1), anchoredPosition (0, -40),
/// sizeDelta (600, 120) is a 600×120 bar 40 units below the middle of the parent's top edge; anchors
/// (0, 0)–(1, 1) with sizeDelta (0, 0) fill the parent.
///
/// The layout (UISystem::Layout) writes the result into the object's Transform: its local position's x
/// and y become the pivot's place relative to the parent's pivot (z is kept), and the Transform's
/// rotation and scale turn and scale the rectangle about the pivot.
class RectLayout : public Component {
public:
    Vector2 anchorMin{0.5f, 0.5f};
    Vector2 anchorMax{0.5f, 0.5f};
    Vector2 pivot{0.5f, 0.5f};
    Vector2 anchoredPosition{0, 0};
    Vector2 sizeDelta{100, 100};

    void SetAnchoredPosition(Vector2 p) { anchoredPosition = p; }
    void SetSizeDelta(Vector2 s) { sizeDelta = s; }
    void SetAnchors(Vector2 min, Vector2 max) {
        anchorMin = min;
        anchorMax = max;
    }
    /// The lower-left / upper-right corner relative to the lower-left / upper-right anchor corner.
    Vector2 OffsetMin() const;
    Vector2 OffsetMax() const;
    /// Sets both corners' offsets, keeping the anchors and pivot.
    void SetOffsets(Vector2 offsetMin, Vector2 offsetMax);
    /// Stretches over the whole parent, inset by `edges`.
    void Fill(Edges edges = {});

    // --- results of the last layout (zero before the first) -------------------------------------
    // Each runs a layout its engine has been asked for and not yet made (headless frames lay out when
    // asked), so what it reads is always the state of this frame.
    /// The rectangle in the object's own space, relative to its pivot.
    Rect GetRect() const;
    /// A point of the object's own space (relative to the pivot) in its canvas's units.
    Vector2 ToCanvas(Vector2 local) const;
    /// A canvas point in the object's own space; nullopt when its transform is degenerate.
    std::optional<Vector2> FromCanvas(Vector2 canvasPoint) const;
    /// The canvas that laid it out last; nullptr before any layout.
    Canvas* GetCanvas() const;

private:
    void EnsureLaidOut() const;
    friend struct detail::Walker;
    friend class UISystem;
    Rect rect_;
    float m_[6] = {1, 0, 0,
                   1, 0, 0};  // own space -> canvas units: x' = m0 x + m2 y + m4, y' = m1 x + m3 y + m5
    Canvas* canvas_ = nullptr;
    uint64_t laidOutFrame_ = 0;  // the UISystem layout that reached it last
    const UISystem* laidOutBy_ = nullptr;
};

/// The root of a screen-space canvas: its object (a root object of the scene, or under objects that are
/// not UI) covers the whole screen; its children are laid out inside it. Canvases are drawn after the
/// 3D scene in ascending sortingOrder (equal orders in scene order) and hit-tested in the reverse order.
/// A Canvas under another canvas's object counts as a plain UI object of that canvas.
class Canvas : public Component {
public:
    int sortingOrder = 0;
    /// The design size; its width fills the window's width.
    Vector2 referenceResolution{1080, 1920};
    /// Windows wider than this aspect (canvas height below this many units at width fill) are fitted by
    /// height instead, so a landscape desktop window still shows every edge-anchored element.
    float minimumHeight = 1440;
    /// Children lie above the bottom inset that the banner advertisement keeps (UISystem::SetBottomInset).
    bool useSafeArea = true;

    /// Screen pixels per canvas unit, after layout.
    float ScaleFactor() const { return scale_; }
    /// The whole screen in canvas units, after layout.
    Vector2 Size() const { return size_; }

private:
    friend struct detail::Walker;
    friend class UISystem;
    float scale_ = 1;
    Vector2 size_{};
};

/// Alpha, interactivity and hit testing for an object and everything under it, multiplied down the
/// tree: a child group's alpha multiplies its parents', and interactable / blocksHitTests are off below
/// any group that has them off (unless ignoreParentGroups). Alpha does not stop hit tests.
class UIGroup : public Component {
public:
    float alpha = 1;
    bool interactable = true;
    bool blocksHitTests = true;
    bool ignoreParentGroups = false;
};

/// Clips the drawing and the hit tests of everything under its object to its rectangle (the bounding
/// box on screen when turned). Masks nest: the clip is the intersection.
class RectMask : public Component {};

/// Places the active children that have a RectLayout, each layout, before they are laid out: their
/// anchors become the parent's upper-left corner and their anchoredPosition (and, where controlled,
/// sizeDelta) are set.
class LayoutGroup : public Component {
public:
    Edges padding;
    TextAnchor childAlignment = TextAnchor::UpperLeft;

protected:
    friend struct detail::Walker;
    virtual void Arrange(const Rect& rect, std::vector<RectLayout*>& children) = 0;
};

/// A row (HorizontalLayoutGroup) or column (VerticalLayoutGroup) of children, `spacing` apart. Along
/// the row each child keeps its own width unless controlChildWidth and forceExpandWidth share the row
/// out equally; across it each keeps its height unless controlChildHeight (then it fills the row's
/// height; likewise for columns). The run is placed in the padded rectangle by childAlignment.
class LinearLayoutGroup : public LayoutGroup {
public:
    float spacing = 0;
    bool controlChildWidth = false;
    bool controlChildHeight = false;
    bool forceExpandWidth = false;
    bool forceExpandHeight = false;

protected:
    void ArrangeLine(const Rect& rect, std::vector<RectLayout*>& children, bool horizontal);
};
class HorizontalLayoutGroup : public LinearLayoutGroup {
protected:
    void Arrange(const Rect& rect, std::vector<RectLayout*>& children) override {
        ArrangeLine(rect, children, true);
    }
};
class VerticalLayoutGroup : public LinearLayoutGroup {
protected:
    void Arrange(const Rect& rect, std::vector<RectLayout*>& children) override {
        ArrangeLine(rect, children, false);
    }
};

/// Cells of cellSize in rows from the upper left, `spacing` apart; as many columns as fit, or exactly
/// constraintCount columns (FixedColumnCount) or rows (FixedRowCount). The block of cells is placed in
/// the padded rectangle by childAlignment.
class GridLayoutGroup : public LayoutGroup {
public:
    enum class Constraint : uint8_t { Flexible, FixedColumnCount, FixedRowCount };
    Vector2 cellSize{100, 100};
    Vector2 spacing{0, 0};
    Constraint constraint = Constraint::Flexible;
    int constraintCount = 2;

protected:
    void Arrange(const Rect& rect, std::vector<RectLayout*>& children) override;
};

/// A pointer as devices and drivers report it: screen pixels with the origin at the upper left and y
/// down (as the window reports them). `id` 0 is the mouse; each finger has its own id.
struct PointerInput {
    enum class Kind : uint8_t { Down, Move, Up, Cancel };
    Kind kind = Kind::Down;
    long long id = 0;
    float x = 0, y = 0;
};

struct UISettings {
    /// Screen pixels a pressed pointer moves before a drag begins.
    float dragThresholdPixels = 10;
};

/// Lays out every canvas of one scene, hit-tests it and delivers pointer, key and text events to its
/// components. The engine owns one for its scene and calls Layout at the "cameras and UI layout" point
/// of each frame; tests make their own over a plain Scene. Events use the last layout, so call Layout
/// after building or changing a canvas and before injecting pointers.
///
/// Pointer events are delivered synchronously inside InjectPointer, to the first object, from the
/// top-most hit-testable graphic under the pointer up through its parents, that has a handler for the
/// event (controls.h). Handlers may change, create, deactivate or destroy objects; destruction waits for
/// the end of the frame as always, and a later event of the same pointer never reaches a destroyed or
/// inactive object.
class UISystem {
public:
    /// `input`, when given, receives the axes that hold areas feed (source "hold"); it must outlive this.
    explicit UISystem(Scene& scene, Input* input = nullptr, UISettings settings = {});
    ~UISystem();
    UISystem(const UISystem&) = delete;
    UISystem& operator=(const UISystem&) = delete;

    Scene& GetScene() const { return scene_; }
    Input* GetInput() const { return input_; }

    // --- layout ----------------------------------------------------------------------------------
    /// Lays out every active canvas for a screen of `width`×`height` pixels: rectangles, layout groups,
    /// sliders' fills, the Transforms of UI objects, and each graphic's vertices where they changed.
    /// Makes no GL call.
    void Layout(int width, int height);
    int ScreenWidth() const {
        EnsureLayout();
        return screenWidth_;
    }
    int ScreenHeight() const {
        EnsureLayout();
        return screenHeight_;
    }
    /// Asks for a Layout at the next moment anything needs one (a pointer event, a hit test, a screen
    /// point, the draw data): a headless frame that nobody looks at lays nothing out. Layout itself
    /// drops the request.
    void RequestLayout(int width, int height);
    /// Runs the requested Layout now, if one waits.
    void EnsureLayout() const;
    /// True when the last Layout reached `rect` (it was active under a canvas); runs a requested one
    /// first.
    bool WasLaidOut(const RectLayout& rect) const {
        EnsureLayout();
        return rect.laidOutBy_ == this && rect.laidOutFrame_ == frameNumber_;
    }
    /// The strip at the bottom of the screen, in canvas units, that canvases with useSafeArea keep free
    /// (the banner advertisement's place). Takes effect at the next Layout.
    void SetBottomInset(float canvasUnits);
    float BottomInset() const { return bottomInset_; }

    // --- input -----------------------------------------------------------------------------------
    /// Delivers one pointer event (see the class comment). A Down for an id already down first ends the
    /// earlier press as a Cancel; Move, Up and Cancel for an unknown id only move the hover (mouse) or do
    /// nothing (fingers).
    void InjectPointer(const PointerInput& pointer);
    /// A key press or release by its name as the window reports it ("Backspace", "Return", "Left"); goes
    /// to the focused input field, if any.
    void InjectKey(std::string_view key, bool down);
    /// Typed text (UTF-8) for the focused input field, if any.
    void InjectText(std::string_view utf8);
    /// Ends every press and hover as a Cancel (no clicks): the window lost focus.
    void CancelPointers();
    /// Writes the axes of hold areas into the Input: each axis a held, effective hold area names gets
    /// that area's value, and the rest get 0. InjectPointer calls it too; the engine calls it after input.
    void FeedAxes();

    /// The object of the top-most hit-testable graphic at a screen point; nullptr over nothing.
    SceneObject* HitTest(float x, float y) const;
    /// Screen pixels of a point of the object's rectangle (`normalized` (0, 0) lower left, (1, 1) upper
    /// right), as laid out last; nullopt when it was not laid out.
    std::optional<Vector2> ScreenPoint(const RectLayout& rect, Vector2 normalized = Vector2::Half()) const;
    /// Presses and releases the pointer `pointerId` at the middle of the object's rectangle, as a finger
    /// would, so whatever covers that point gets the press. False when the object was not laid out or
    /// the point is covered by another object's graphic (the press is still made).
    bool Tap(const RectLayout& rect, long long pointerId = 1000);

    // --- focus -----------------------------------------------------------------------------------
    /// The input field that receives keys and text; nullptr when none.
    InputField* FocusedField() const;
    /// Called with true when an input field takes the focus and false when none has it: the engine
    /// switches the window's text input (and a phone's on-screen keyboard) with it.
    void SetTextInputHandler(std::function<void(bool)> handler) { textInputHandler_ = std::move(handler); }
    bool TextInputActive() const { return FocusedField() != nullptr; }

    // --- drawing ---------------------------------------------------------------------------------
    /// True when the last layout placed `renderer` under a canvas: the UI pass draws it and the world
    /// cameras must not.
    bool OwnsMesh(const MeshRenderer& renderer) const;
    /// What the last Layout produced, for the renderer's UI pass. Valid until the next Layout.
    const detail::Frame& LastFrame() const {
        EnsureLayout();
        return *frame_;
    }

private:
    friend class InputField;
    struct Pointer;
    void Focus(InputField* field);
    void Unfocus(InputField* field, bool endEdit);
    Pointer* FindPointer(long long id);
    void EndPress(Pointer& p, bool released, Vector2 screen);
    void UpdateHover(Pointer& p, SceneObject* hit);
    Vector2 ToCanvasPoint(Vector2 screen, int canvasIndex) const;

    Scene& scene_;
    Input* input_;
    UISettings settings_;
    int screenWidth_ = 0, screenHeight_ = 0;
    float bottomInset_ = 0;
    uint64_t frameNumber_ = 0;
    bool layoutPending_ = false;
    int pendingWidth_ = 0, pendingHeight_ = 0;
    std::unique_ptr<detail::Frame> frame_;
    std::vector<std::unique_ptr<Pointer>> pointers_;
    Handle<InputField> focused_;
    std::function<void(bool)> textInputHandler_;
    std::vector<std::pair<std::string, float>>
        fedAxes_;  // every axis a hold area fed, with this round's value
};

}  // namespace platform::ui
