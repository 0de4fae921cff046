// Template names, fields and operations of the UI canvas components, and the operations of other
// platform components that UI templates bind. Every registration of the canvas is in this one file.
#include "platform/operations.h"
#include "platform/registry.h"
#include "platform/tween.h"
#include "platform/ui/canvas.h"
#include "platform/ui/controls.h"
#include "platform/ui/graphics.h"

namespace platform {

using namespace ui;

// --- values ----------------------------------------------------------------------------------------

HOLDRACE_RECORD(Edges, "Edges") {
    r.Field("left", &Edges::left);
    r.Field("right", &Edges::right);
    r.Field("top", &Edges::top);
    r.Field("bottom", &Edges::bottom);
}

HOLDRACE_ENUM(TextAnchor, "TextAnchor") {
    r.Value("UpperLeft", TextAnchor::UpperLeft);
    r.Value("UpperCenter", TextAnchor::UpperCenter);
    r.Value("UpperRight", TextAnchor::UpperRight);
    r.Value("MiddleLeft", TextAnchor::MiddleLeft);
    r.Value("MiddleCenter", TextAnchor::MiddleCenter);
    r.Value("MiddleRight", TextAnchor::MiddleRight);
    r.Value("LowerLeft", TextAnchor::LowerLeft);
    r.Value("LowerCenter", TextAnchor::LowerCenter);
    r.Value("LowerRight", TextAnchor::LowerRight);
}

HOLDRACE_ENUM(ImageType, "ImageType") {
    r.Value("Simple", ImageType::Simple);
    r.Value("Sliced", ImageType::Sliced);
    r.Value("Filled", ImageType::Filled);
}

HOLDRACE_ENUM(FillMethod, "FillMethod") {
    r.Value("Horizontal", FillMethod::Horizontal);
    r.Value("Vertical", FillMethod::Vertical);
    r.Value("Radial360", FillMethod::Radial360);
}

HOLDRACE_ENUM(Slider::Direction, "SliderDirection") {
    r.Value("LeftToRight", Slider::Direction::LeftToRight);
    r.Value("RightToLeft", Slider::Direction::RightToLeft);
    r.Value("BottomToTop", Slider::Direction::BottomToTop);
    r.Value("TopToBottom", Slider::Direction::TopToBottom);
}

HOLDRACE_ENUM(GridLayoutGroup::Constraint, "GridConstraint") {
    r.Value("Flexible", GridLayoutGroup::Constraint::Flexible);
    r.Value("FixedColumnCount", GridLayoutGroup::Constraint::FixedColumnCount);
    r.Value("FixedRowCount", GridLayoutGroup::Constraint::FixedRowCount);
}

// --- resources -------------------------------------------------------------------------------------

// "UI/Sprites/Button" names Button.png; a data asset of this type at Button.json sets its border.
HOLDRACE_RECORD(Sprite, "Sprite") {
    r.Field("border", &Sprite::border);
    r.Field("pixelsPerUnit", &Sprite::pixelsPerUnit);
}

HOLDRACE_RECORD(FontAsset, "FontAsset") {
    r.Field("file", &FontAsset::file);
}

// --- layout ----------------------------------------------------------------------------------------

HOLDRACE_COMPONENT(RectTransform, "RectTransform") {
    r.Field("anchorMin", &RectTransform::anchorMin);
    r.Field("anchorMax", &RectTransform::anchorMax);
    r.Field("pivot", &RectTransform::pivot);
    r.Field("anchoredPosition", &RectTransform::anchoredPosition);
    r.Field("sizeDelta", &RectTransform::sizeDelta);
}

HOLDRACE_COMPONENT(Canvas, "Canvas") {
    r.Field("sortingOrder", &Canvas::sortingOrder);
    r.Field("referenceResolution", &Canvas::referenceResolution);
    r.Field("minimumHeight", &Canvas::minimumHeight);
    r.Field("useSafeArea", &Canvas::useSafeArea);
}

HOLDRACE_COMPONENT(CanvasGroup, "CanvasGroup") {
    r.Field("alpha", &CanvasGroup::alpha);
    r.Field("interactable", &CanvasGroup::interactable);
    r.Field("blocksRaycasts", &CanvasGroup::blocksRaycasts);
    r.Field("ignoreParentGroups", &CanvasGroup::ignoreParentGroups);
}

HOLDRACE_COMPONENT(RectMask, "RectMask") {}

HOLDRACE_COMPONENT(LayoutGroup, "LayoutGroup") {
    r.Field("padding", &LayoutGroup::padding);
    r.Field("childAlignment", &LayoutGroup::childAlignment);
}

HOLDRACE_COMPONENT(LinearLayoutGroup, "LinearLayoutGroup") {
    r.Base<LayoutGroup>();
    r.Field("spacing", &LinearLayoutGroup::spacing);
    r.Field("controlChildWidth", &LinearLayoutGroup::controlChildWidth);
    r.Field("controlChildHeight", &LinearLayoutGroup::controlChildHeight);
    r.Field("forceExpandWidth", &LinearLayoutGroup::forceExpandWidth);
    r.Field("forceExpandHeight", &LinearLayoutGroup::forceExpandHeight);
}

HOLDRACE_COMPONENT(HorizontalLayoutGroup, "HorizontalLayoutGroup") {
    r.Base<LinearLayoutGroup>();
}

HOLDRACE_COMPONENT(VerticalLayoutGroup, "VerticalLayoutGroup") {
    r.Base<LinearLayoutGroup>();
}

HOLDRACE_COMPONENT(GridLayoutGroup, "GridLayoutGroup") {
    r.Base<LayoutGroup>();
    r.Field("cellSize", &GridLayoutGroup::cellSize);
    r.Field("spacing", &GridLayoutGroup::spacing);
    r.Field("constraint", &GridLayoutGroup::constraint);
    r.Field("constraintCount", &GridLayoutGroup::constraintCount);
}

// --- graphics --------------------------------------------------------------------------------------

HOLDRACE_COMPONENT(Graphic, "Graphic") {
    r.Field("color", &Graphic::color);
    r.Field("raycastTarget", &Graphic::raycastTarget);
}

HOLDRACE_COMPONENT(MeshModifier, "MeshModifier") {}

HOLDRACE_COMPONENT(Image, "Image") {
    r.Base<Graphic>();
    r.Field("sprite", &Image::sprite);
    r.Field("imageType", &Image::type);  // "type" names the component in a template
    r.Field("fillMethod", &Image::fillMethod);
    r.Field("fillOrigin", &Image::fillOrigin);
    r.Field("fillAmount", &Image::fillAmount);
    r.Field("fillClockwise", &Image::fillClockwise);
    r.Field("preserveAspect", &Image::preserveAspect);
    r.Field("fillCenter", &Image::fillCenter);
    r.Field("pixelsPerUnitMultiplier", &Image::pixelsPerUnitMultiplier);
}

HOLDRACE_COMPONENT(Text, "Text") {
    r.Base<Graphic>();
    r.Field("text", &Text::text);
    r.Field("font", &Text::font);
    r.Field("fontSize", &Text::fontSize);
    r.Field("alignment", &Text::alignment);
    r.Field("wrap", &Text::wrap);
    r.Field("lineSpacing", &Text::lineSpacing);
    r.Field("bestFit", &Text::bestFit);
    r.Field("minFontSize", &Text::minFontSize);
    r.Field("outlineColor", &Text::outlineColor);
    r.Field("outlineWidth", &Text::outlineWidth);
}

// --- controls --------------------------------------------------------------------------------------

HOLDRACE_COMPONENT(Selectable, "Selectable") {
    r.Field("interactable", &Selectable::interactable);
}

HOLDRACE_COMPONENT(Button, "Button") {
    r.Base<Selectable>();
    r.Field("onClick", &Button::onClick);
}

HOLDRACE_COMPONENT(Slider, "Slider") {
    r.Base<Selectable>();
    r.Field("fillRect", &Slider::fillRect);
    r.Field("handleRect", &Slider::handleRect);
    r.Field("direction", &Slider::direction);
    r.Field("minValue", &Slider::minValue);
    r.Field("maxValue", &Slider::maxValue);
    r.Field("value", &Slider::value);
    r.Field("onValueChanged", &Slider::onValueChanged);
}

HOLDRACE_COMPONENT(InputField, "InputField") {
    r.Base<Selectable>();
    r.Field("text", &InputField::text);
    r.Field("textComponent", &InputField::textComponent);
    r.Field("placeholder", &InputField::placeholder);
    r.Field("characterLimit", &InputField::characterLimit);
    r.Field("caretColor", &InputField::caretColor);
    r.Field("onValueChanged", &InputField::onValueChanged);
    r.Field("onEndEdit", &InputField::onEndEdit);
}

HOLDRACE_COMPONENT(HoldArea, "HoldArea") {
    r.Base<Graphic>();
    r.Field("axis", &HoldArea::axis);
    r.Field("value", &HoldArea::value);
}

// --- operations ------------------------------------------------------------------------------------

HOLDRACE_OPERATIONS(Button) {
    r.Operation("Press", &Button::Press);
}

HOLDRACE_OPERATIONS(Slider) {
    r.Operation("SetValue", &Slider::SetValue);
}

HOLDRACE_OPERATIONS(InputField) {
    r.Operation("SetText", &InputField::SetText);
    r.Operation("Unfocus", &InputField::Unfocus);
}

HOLDRACE_OPERATIONS(TweenAnimation) {
    r.Operation("Play", &TweenAnimation::Play);
    r.Operation("Pause", &TweenAnimation::Pause);
    r.Operation("Restart", &TweenAnimation::Restart);
}

}  // namespace platform
