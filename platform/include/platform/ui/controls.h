// Pointer events and the controls built on them: buttons, sliders, input fields and the hold area that
// drives the car.
//
// A component receives an event by implementing its handler interface. The UISystem sends each event
// to the first object, from the top-most hit-testable graphic under the pointer up through its parents,
// that has a component implementing that interface (every such component of that object gets it):
//
//   down    the pointer went down; that object becomes the pointer's press target.
//   up      the pointer came up (or was cancelled); sent to the press target wherever the pointer is.
//   click   up over the same click target that was under the pointer at down, with no drag started by
//           another object in between; never after a cancel.
//   enter / exit  the pointer moved onto / off an object or any of its children: moving between a
//           button's own child graphics is no exit. A finger exits everything when it lifts.
//   begin-drag / drag / end-drag  the pressed pointer moved past the drag threshold: sent to the
//           first object with a drag handler at the press. When that is not the press target, the press
//           ends there (up, no click): dragging a pager never clicks the button it started on.
//
// Handlers run synchronously inside UISystem::InjectPointer on the main thread.
#pragma once

#include <cstdint>
#include <string>
#include <string_view>

#include "platform/bound_event.h"
#include "platform/ui/canvas.h"
#include "platform/ui/graphics.h"

namespace platform::ui {

/// One pointer event as handlers see it. Valid during the handler call only.
struct PointerInfo {
    UISystem* system = nullptr;
    long long pointerId = 0;
    /// Screen pixels, upper-left origin, y down.
    Vector2 position;
    Vector2 pressPosition;
    /// Since the last event of this pointer.
    Vector2 delta;
    /// The position in canvas units of the canvas the event's object is on.
    Vector2 canvasPosition;
    /// The object the handler was found on, and the object that was hit (it or one of its children).
    SceneObject* target = nullptr;
    SceneObject* hit = nullptr;
    bool dragging = false;
    /// True for an up sent because the press was cancelled or taken over by a drag.
    bool cancelled = false;
};

class PointerDownReceiver {
public:
    virtual void OnPointerDown(PointerInfo& e) = 0;

protected:
    ~PointerDownReceiver() = default;
};
class PointerUpReceiver {
public:
    virtual void OnPointerUp(PointerInfo& e) = 0;

protected:
    ~PointerUpReceiver() = default;
};
class PointerClickReceiver {
public:
    virtual void OnPointerClick(PointerInfo& e) = 0;

protected:
    ~PointerClickReceiver() = default;
};
class PointerEnterReceiver {
public:
    virtual void OnPointerEnter(PointerInfo& e) = 0;

protected:
    ~PointerEnterReceiver() = default;
};
class PointerExitReceiver {
public:
    virtual void OnPointerExit(PointerInfo& e) = 0;

protected:
    ~PointerExitReceiver() = default;
};
class BeginDragReceiver {
public:
    virtual void OnBeginDrag(PointerInfo& e) = 0;

protected:
    ~BeginDragReceiver() = default;
};
class DragReceiver {
public:
    virtual void OnDrag(PointerInfo& e) = 0;

protected:
    ~DragReceiver() = default;
};
class EndDragReceiver {
public:
    virtual void OnEndDrag(PointerInfo& e) = 0;

protected:
    ~EndDragReceiver() = default;
};

/// Base of controls that can be switched off: interactable only while its own flag is on and no canvas
/// group above it (up to one with ignoreParentGroups) has interactable off.
class Selectable : public Component {
public:
    bool interactable = true;
    bool IsInteractable() const;
};

/// Runs onClick when clicked while interactable. Templates bind onClick to operations; code adds
/// listeners. The press animation and looks are the game's own components on the same object.
class Button : public Selectable, public PointerClickReceiver {
public:
    BoundEvent<> onClick;

    /// Runs onClick as a click would (also when not interactable: it is the caller's decision).
    void Press() { onClick.Invoke(); }
    void OnPointerClick(PointerInfo& e) override;
};

/// A value between minValue and maxValue shown by a fill rectangle (and an optional handle): each layout
/// sets the fill's anchors to cover the value's share of the slider along its direction, and the
/// handle's to stand at its end. While interactable, pressing and dragging on it sets the value.
class Slider : public Selectable, public PointerDownReceiver, public DragReceiver {
public:
    enum class Direction : uint8_t { LeftToRight, RightToLeft, BottomToTop, TopToBottom };
    RectLayout* fillRect = nullptr;
    RectLayout* handleRect = nullptr;
    Direction direction = Direction::LeftToRight;
    float minValue = 0;
    float maxValue = 1;
    float value = 0;
    /// Runs with the new value when SetValue (or a drag) changes it.
    BoundEvent<float> onValueChanged;

    /// Sets the value, clamped to the range; runs onValueChanged when it changed.
    void SetValue(float v);
    /// The value as a fraction 0…1 of the range.
    float NormalizedValue() const;
    void SetNormalizedValue(float fraction) { SetValue(minValue + (maxValue - minValue) * fraction); }

    void OnPointerDown(PointerInfo& e) override;
    void OnDrag(PointerInfo& e) override;
    /// Places the fill and the handle for the current value; the layout calls it.
    void UpdateVisuals();

private:
    void SetFromPointer(const PointerInfo& e);
};

/// A one-line text the player edits. A tap focuses it (the UISystem switches text input on, which raises
/// a phone's on-screen keyboard); typed text goes in at the caret, Backspace and Delete remove the code
/// point before / after it, Left, Right, Home and End move it, Return ends the edit and Escape drops
/// it (the text goes back to what it was at the focus). A press anywhere else also ends the edit.
/// Ending an edit runs onEndEdit with the text only when it differs from the text at the focus, so a
/// tap on the field and away never changes anything. Disabling or destroying the field while focused
/// drops the focus without ending the edit.
class InputField : public Selectable, public PointerDownReceiver {
public:
    /// The UTF-8 text; valid UTF-8 always (typed text that is not is cleaned).
    std::string text;
    /// The Text that shows the text; the placeholder shows while the text is empty.
    Text* textComponent = nullptr;
    Graphic* placeholder = nullptr;
    /// Code points at most; 0 for no limit.
    int characterLimit = 0;
    Color caretColor = Color(0.1f, 0.1f, 0.1f, 1);
    /// Runs with the text after every change by typing.
    BoundEvent<std::string> onValueChanged;
    /// Runs with the text when an edit that changed it ends.
    BoundEvent<std::string> onEndEdit;

    /// Sets the text without running any event; the caret goes to its end.
    void SetText(const std::string& value);
    bool IsFocused() const { return focused_; }
    /// Byte offset of the caret in `text`.
    size_t CaretIndex() const { return caret_; }
    /// Takes the focus (as a tap does) in `system`.
    void Focus(UISystem& system);
    /// Ends the edit as a press elsewhere does.
    void Unfocus();

    void OnPointerDown(PointerInfo& e) override;
    /// Shows the text or the placeholder in their graphics; the layout calls it.
    void UpdateVisuals();

protected:
    void OnDisabled() override;

private:
    friend class UISystem;
    void HandleKey(std::string_view key);
    void HandleText(std::string_view utf8);
    void Insert(std::string_view clean);
    UISystem* system_ = nullptr;
    std::string atFocus_;
    size_t caret_ = 0;
    bool focused_ = false;
};

/// The on-screen control that drives: while a pointer that went down on it is held (wherever it moves),
/// its axis (default "Jump") reads `value`. It draws nothing; its rectangle is what takes the presses,
/// so an Image on the same object may show where it is. Presses anywhere else never feed the axis.
class HoldArea : public Graphic, public PointerDownReceiver, public PointerUpReceiver {
public:
    std::string axis = "Jump";
    float value = 1;

    /// True while a pointer holds it, it is effective and no canvas group above switches interaction off.
    bool IsHeld() const;
    int HeldPointers() const { return static_cast<int>(pointers_.size()); }

    void OnPointerDown(PointerInfo& e) override;
    void OnPointerUp(PointerInfo& e) override;

protected:
    void PopulateMesh(VertexList&, const Rect&) override {}
    void OnDisabled() override;

private:
    std::vector<long long> pointers_;
};

}  // namespace platform::ui
