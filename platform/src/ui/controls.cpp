// Buttons, sliders, input fields and the hold area.
#include "platform/ui/controls.h"

#include <algorithm>
#include <cmath>

#include "ui/utf8.h"

namespace platform::ui {

namespace {

/// False when a canvas group above `c` (up to one that ignores its parents) switches interaction off.
bool GroupsAllowInteraction(const Component& c) {
    // Starts at the component's own object and climbs to the root. The first enabled group that is
    // not interactable decides the answer.
    for (const Transform* t = &c.GetTransform(); t; t = t->Parent())
        for (const auto& owned : t->Object().Components()) {
            const auto* g = dynamic_cast<const UIGroup*>(owned.get());
            if (!g || !g->Enabled())
                continue;
            // Tested before ignoreParentGroups, so a group that is switched off and also ignores
            // its parents still blocks.
            if (!g->interactable)
                return false;
            if (g->ignoreParentGroups)
                return true;
        }
    return true;
}

/// `text` with malformed UTF-8 and control characters left out (Tab counts as a space).
std::string Clean(std::string_view text, bool singleLine) {
    std::string out;
    out.reserve(text.size());
    for (size_t i = 0; i < text.size();) {
        bool valid = true;
        int cp = utf8::Next(text, i, &valid);
        if (!valid)
            continue;
        // Must come before the control character test, which would drop a Tab.
        if (cp == '\t')
            cp = ' ';
        // Line feed and carriage return are below 0x20, so they go in either mode; singleLine adds
        // the Unicode line and paragraph separators.
        if (cp < 0x20 || cp == 0x7F || (singleLine && (cp == 0x2028 || cp == 0x2029)))
            continue;
        utf8::Append(out, cp);
    }
    return out;
}

}  // namespace

bool Selectable::IsInteractable() const {
    return interactable && GroupsAllowInteraction(*this);
}

// --- Button ----------------------------------------------------------------------------------------

void Button::OnPointerClick(PointerInfo&) {
    if (IsInteractable())
        onClick.Invoke();
}

// --- Slider ----------------------------------------------------------------------------------------

float Slider::NormalizedValue() const {
    // An empty or reversed range, a NaN limit or a non-finite value reads as 0, which also keeps
    // the division below away from a zero range.
    if (!(maxValue > minValue) || !std::isfinite(value))
        return 0;
    return mathf::Clamp01((value - minValue) / (maxValue - minValue));
}

void Slider::SetValue(float v) {
    if (!std::isfinite(v))
        return;
    // std::clamp requires its lower bound not to exceed the upper one, so reversed limits are put
    // in order first.
    const float lo = std::min(minValue, maxValue), hi = std::max(minValue, maxValue);
    v = std::clamp(v, lo, hi);
    // No event without a change: dragging on past an end clamps to the same value and stays
    // silent.
    if (v == value)
        return;
    // Stored before the event, so a listener that reads the slider sees the new value.
    value = v;
    onValueChanged.Invoke(value);
}

void Slider::UpdateVisuals() {
    const float n = NormalizedValue();
    auto set = [](RectLayout* rt, Vector2 min, Vector2 max) {
        // Either rect may be null. Comparing first avoids setting anchors that are already right.
        if (rt && (rt->anchorMin != min || rt->anchorMax != max))
            rt->SetAnchors(min, max);
    };
    switch (direction) {
        case Direction::LeftToRight:
            set(fillRect, {0, 0}, {n, 1});
            set(handleRect, {n, 0}, {n, 1});
            break;
        // At n = 0.25 the fill spans 0.75 to 1 and the handle sits at 0.75. The handle's two
        // anchors coincide along the slide direction, so they mark a position rather than a width.
        case Direction::RightToLeft:
            set(fillRect, {1 - n, 0}, {1, 1});
            set(handleRect, {1 - n, 0}, {1 - n, 1});
            break;
        case Direction::BottomToTop:
            set(fillRect, {0, 0}, {1, n});
            set(handleRect, {0, n}, {1, n});
            break;
        case Direction::TopToBottom:
            set(fillRect, {0, 1 - n}, {1, 1});
            set(handleRect, {0, 1 - n}, {1, 1 - n});
            break;
    }
}

void Slider::SetFromPointer(const PointerInfo& e) {
    if (!IsInteractable())
        return;
    const RectLayout* rt = GetComponent<RectLayout>();
    if (!rt)
        return;
    auto local = rt->FromCanvas(e.canvasPosition);
    const Rect r = rt->GetRect();
    // Without a local point there is nothing to measure, and a rect with no extent would divide by
    // zero.
    if (!local || r.width <= 0 || r.height <= 0)
        return;
    const float fx = mathf::Clamp01((local->x - r.x) / r.width),
                fy = mathf::Clamp01((local->y - r.y) / r.height);
    switch (direction) {
        case Direction::LeftToRight:
            SetNormalizedValue(fx);
            break;
        case Direction::RightToLeft:
            // Mirrors UpdateVisuals so that the handle lands under the pointer: a press at 0.75 of
            // the width gives 0.25, which is drawn at 0.75 again.
            SetNormalizedValue(1 - fx);
            break;
        case Direction::BottomToTop:
            SetNormalizedValue(fy);
            break;
        case Direction::TopToBottom:
            SetNormalizedValue(1 - fy);
            break;
    }
}

void Slider::OnPointerDown(PointerInfo& e) {
    SetFromPointer(e);
}

void Slider::OnDrag(PointerInfo& e) {
    SetFromPointer(e);
}

// --- InputField ------------------------------------------------------------------------------------

void InputField::SetText(const std::string& value) {
    // Unlike edits through keys or typing, this raises no onValueChanged and does not apply
    // characterLimit.
    text = Clean(value, true);
    caret_ = text.size();
}

void InputField::Focus(UISystem& system) {
    if (IsInteractable())
        system.Focus(this);
}

void InputField::Unfocus() {
    if (system_)
        system_->Unfocus(this, true);
}

void InputField::OnPointerDown(PointerInfo& e) {
    if (!e.system || !IsInteractable())
        return;
    // Read before Focus is called. The first tap just focuses the field; a tap while it is already
    // focused also places the caret.
    const bool wasFocused = focused_;
    e.system->Focus(this);
    if (!wasFocused || !textComponent)
        return;
    // a tap into the focused text moves the caret to the nearest character boundary
    const auto* rt = textComponent->GetComponent<RectLayout>();
    auto local = rt ? rt->FromCanvas(e.canvasPosition) : std::nullopt;
    if (!local)
        return;
    size_t best = caret_;
    float bestDistance = 1e30f;
    // Steps through the code point boundaries as byte offsets. The exit test follows the
    // measuring, so the position after the last character is a candidate too, and an empty text
    // still gets one.
    for (size_t i = 0;;) {
        const Rect c = textComponent->CaretRect(i);
        // The large penalty makes positions on the tapped line beat those on other lines. If the
        // tap is level with no line, all candidates carry it and the horizontal distance decides.
        const float d = std::fabs(c.x - local->x) + (local->y < c.y || local->y > c.YMax() ? 1e6f : 0.0f);
        if (d < bestDistance) {
            bestDistance = d;
            best = i;
        }
        if (i >= text.size())
            break;
        utf8::Next(text, i);
    }
    caret_ = best;
}

void InputField::OnDisabled() {
    if (focused_ && system_)
        system_->Unfocus(this, false);
}

void InputField::UpdateVisuals() {
    if (caret_ > text.size())
        caret_ = text.size();
    if (textComponent && textComponent->text != text)
        textComponent->text = text;
    if (placeholder && placeholder->Enabled() != text.empty())
        placeholder->SetEnabled(text.empty());
}

// Expects text that Clean has already filtered. Inserts at the caret as much as characterLimit
// leaves room for; a limit of 0 or less means none.
void InputField::Insert(std::string_view clean) {
    if (clean.empty())
        return;
    size_t room = clean.size();
    if (characterLimit > 0) {
        const size_t have = utf8::Count(text);
        const auto limit = static_cast<size_t>(characterLimit);
        // Text set by SetText may already exceed the limit. Returning here also keeps the unsigned
        // limit - have below from wrapping around.
        if (have >= limit)
            return;
        // cut at a code point boundary after the allowed number of code points
        size_t i = 0, n = 0;
        while (i < clean.size() && n < limit - have) {
            utf8::Next(clean, i);
            ++n;
        }
        // The limit counts code points but room is in bytes: with a limit of 5 and 3 present, two
        // 2-byte characters fit and room becomes 4.
        room = i;
    }
    text.insert(caret_, clean.substr(0, room));
    caret_ += room;
    onValueChanged.Invoke(text);
}

void InputField::HandleText(std::string_view utf8Text) {
    Insert(Clean(utf8Text, true));
}

void InputField::HandleKey(std::string_view key) {
    // The caret is a byte offset into text. It is pulled back inside the string before the
    // branches below use it.
    if (caret_ > text.size())
        caret_ = text.size();
    if (key == "Backspace") {
        if (caret_ == 0)
            return;
        // Removes a whole code point: in "aé" with the caret at byte 3, from is 1 and two bytes
        // go.
        const size_t from = utf8::Previous(text, caret_);
        text.erase(from, caret_ - from);
        caret_ = from;
        onValueChanged.Invoke(text);
    } else if (key == "Delete") {
        if (caret_ >= text.size())
            return;
        // A copy is moved forward, because the caret itself stays in place when the text after it
        // is removed.
        size_t to = caret_;
        utf8::Next(text, to);
        text.erase(caret_, to - caret_);
        onValueChanged.Invoke(text);
    } else if (key == "Left") {
        caret_ = utf8::Previous(text, caret_);
    } else if (key == "Right") {
        if (caret_ < text.size())
            utf8::Next(text, caret_);
    } else if (key == "Home") {
        caret_ = 0;
    } else if (key == "End") {
        caret_ = text.size();
    } else if (key == "Return" || key == "Keypad Enter") {
        if (system_)
            system_->Unfocus(this, true);
    } else if (key == "Escape") {
        // Compared before the text is put back, so onValueChanged is raised just when the restore
        // altered something.
        const bool changed = text != atFocus_;
        text = atFocus_;
        caret_ = text.size();
        if (system_)
            system_->Unfocus(this, false);
        if (changed)
            onValueChanged.Invoke(text);
    }
}

// --- HoldArea --------------------------------------------------------------------------------------

void HoldArea::OnPointerDown(PointerInfo& e) {
    if (!GroupsAllowInteraction(*this))
        return;
    // Each pointer is listed once. With two fingers down, lifting one leaves the area held by the
    // other.
    if (std::find(pointers_.begin(), pointers_.end(), e.pointerId) == pointers_.end())
        pointers_.push_back(e.pointerId);
}

void HoldArea::OnPointerUp(PointerInfo& e) {
    // No interaction check here: a pointer pressed before a group was switched off must still be
    // removed.
    std::erase(pointers_, e.pointerId);
}

bool HoldArea::IsHeld() const {
    // Checked on each query, so switching a group off ends the hold without a pointer release, and
    // switching it on again restores the hold if the pointer is still listed.
    return !pointers_.empty() && IsEffective() && GroupsAllowInteraction(*this);
}

void HoldArea::OnDisabled() {
    // A press from before the area was disabled must not count as held once it is enabled again.
    pointers_.clear();
}

}  // namespace platform::ui
