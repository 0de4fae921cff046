// Template names, fields and operations of the UI canvas components. Every registration of the canvas
// is in this one file.
#include "platform/registry.h"
#include "platform/ui/canvas.h"
#include "platform/ui/controls.h"
#include "platform/ui/graphics.h"
#include "platform/ui/pager.h"
#include "resources/type_registration.h"

namespace platform {

using namespace ui;

// Fills the registry with the names that templates use. The quoted strings are the contract:
// renaming a C++ member leaves templates working as long as its string stays, while changing a
// string breaks the templates that use it. Every type passed to Base is registered above the type
// that names it, and a new type should keep to that order.
void RegisterUiTypes(TypeRegistry& types) {
    // --- values ----------------------------------------------------------------------------------------

    types.RegisterRecord<Edges>("Edges")
        .Field("left", &Edges::left)
        .Field("right", &Edges::right)
        .Field("top", &Edges::top)
        .Field("bottom", &Edges::bottom);

    // Listed row by row from the top, three to a row. AnchorFraction computes with the enum's
    // integer value, column from i % 3 and row from i / 3, so a new or moved enumerator would
    // shift the alignments there even if the names here still match.
    types.RegisterEnum<TextAnchor>("TextAnchor")
        .Value("UpperLeft", TextAnchor::UpperLeft)
        .Value("UpperCenter", TextAnchor::UpperCenter)
        .Value("UpperRight", TextAnchor::UpperRight)
        .Value("MiddleLeft", TextAnchor::MiddleLeft)
        .Value("MiddleCenter", TextAnchor::MiddleCenter)
        .Value("MiddleRight", TextAnchor::MiddleRight)
        .Value("LowerLeft", TextAnchor::LowerLeft)
        .Value("LowerCenter", TextAnchor::LowerCenter)
        .Value("LowerRight", TextAnchor::LowerRight);

    types.RegisterEnum<ImageType>("ImageType")
        .Value("Simple", ImageType::Simple)
        .Value("Sliced", ImageType::Sliced)
        .Value("Filled", ImageType::Filled);

    types.RegisterEnum<FillMethod>("FillMethod")
        .Value("Horizontal", FillMethod::Horizontal)
        .Value("Vertical", FillMethod::Vertical)
        .Value("Radial360", FillMethod::Radial360);

    // The enum is nested in Slider, but its registered name is the flat "SliderDirection", so that
    // is the name to look up.
    types.RegisterEnum<Slider::Direction>("SliderDirection")
        .Value("LeftToRight", Slider::Direction::LeftToRight)
        .Value("RightToLeft", Slider::Direction::RightToLeft)
        .Value("BottomToTop", Slider::Direction::BottomToTop)
        .Value("TopToBottom", Slider::Direction::TopToBottom);

    // Nested in GridLayoutGroup and registered flat, as "GridConstraint".
    types.RegisterEnum<GridLayoutGroup::Constraint>("GridConstraint")
        .Value("Flexible", GridLayoutGroup::Constraint::Flexible)
        .Value("FixedColumnCount", GridLayoutGroup::Constraint::FixedColumnCount)
        .Value("FixedRowCount", GridLayoutGroup::Constraint::FixedRowCount);

    // --- resources -------------------------------------------------------------------------------------

    // "UI/Sprites/Button" names Button.png; a data asset of this type at Button.json sets its border.
    types.RegisterRecord<Sprite>("Sprite")
        .Field("border", &Sprite::border)
        .Field("pixelsPerUnit", &Sprite::pixelsPerUnit);

    // A Text whose font is unset uses FontAsset::Default() instead, so a template may leave the
    // font out.
    types.RegisterRecord<FontAsset>("FontAsset").Field("file", &FontAsset::file);

    // --- layout ----------------------------------------------------------------------------------------

    types.RegisterComponent<RectLayout>("RectLayout")
        .Field("anchorMin", &RectLayout::anchorMin)
        .Field("anchorMax", &RectLayout::anchorMax)
        .Field("pivot", &RectLayout::pivot)
        .Field("anchoredPosition", &RectLayout::anchoredPosition)
        .Field("sizeDelta", &RectLayout::sizeDelta);

    // These are the inputs of the scale that UISystem::Layout computes. The results, scale_ and
    // size_, are not registered because each layout overwrites them.
    types.RegisterComponent<Canvas>("Canvas")
        .Field("sortingOrder", &Canvas::sortingOrder)
        .Field("referenceResolution", &Canvas::referenceResolution)
        .Field("minimumHeight", &Canvas::minimumHeight)
        .Field("useSafeArea", &Canvas::useSafeArea);

    // Alpha and blocksHitTests combine with the groups above during the layout walk, unless
    // ignoreParentGroups starts afresh at this object.
    types.RegisterComponent<UIGroup>("UIGroup")
        .Field("alpha", &UIGroup::alpha)
        .Field("interactable", &UIGroup::interactable)
        .Field("blocksHitTests", &UIGroup::blocksHitTests)
        .Field("ignoreParentGroups", &UIGroup::ignoreParentGroups);

    // Has no fields: an enabled mask clips to the rectangle of its own object, so size and
    // position come from the RectLayout beside it.
    types.RegisterComponent<RectMask>("RectMask");

    // Holds what the linear and grid groups share. Both reach these two fields through Base and do
    // not list them again.
    types.RegisterComponent<LayoutGroup>("LayoutGroup")
        .Field("padding", &LayoutGroup::padding)
        .Field("childAlignment", &LayoutGroup::childAlignment);

    types.RegisterComponent<LinearLayoutGroup>("LinearLayoutGroup")
        .Base<LayoutGroup>()
        .Field("spacing", &LinearLayoutGroup::spacing)
        .Field("controlChildWidth", &LinearLayoutGroup::controlChildWidth)
        .Field("controlChildHeight", &LinearLayoutGroup::controlChildHeight)
        .Field("forceExpandWidth", &LinearLayoutGroup::forceExpandWidth)
        .Field("forceExpandHeight", &LinearLayoutGroup::forceExpandHeight);

    // Adds no field of its own. The direction lies in the type, and the settings come from
    // LinearLayoutGroup and, through it, LayoutGroup.
    types.RegisterComponent<HorizontalLayoutGroup>("HorizontalLayoutGroup").Base<LinearLayoutGroup>();

    types.RegisterComponent<VerticalLayoutGroup>("VerticalLayoutGroup").Base<LinearLayoutGroup>();

    // Derives from LayoutGroup directly, so the child width and height switches of the linear
    // groups do not exist here, and spacing has to be registered separately.
    types.RegisterComponent<GridLayoutGroup>("GridLayoutGroup")
        .Base<LayoutGroup>()
        .Field("cellSize", &GridLayoutGroup::cellSize)
        .Field("spacing", &GridLayoutGroup::spacing)
        .Field("constraint", &GridLayoutGroup::constraint)
        .Field("constraintCount", &GridLayoutGroup::constraintCount);

    // --- graphics --------------------------------------------------------------------------------------

    types.RegisterComponent<Graphic>("Graphic")
        .Field("color", &Graphic::color)
        .Field("hitTestTarget", &Graphic::hitTestTarget);

    types.RegisterComponent<MeshModifier>("MeshModifier");

    // Colour and hitTestTarget come from Graphic. A template must write "imageType" where C++ code
    // writes type.
    types.RegisterComponent<Image>("Image")
        .Base<Graphic>()
        .Field("sprite", &Image::sprite)
        .Field("imageType", &Image::type)  // "type" names the component in a template
        .Field("fillMethod", &Image::fillMethod)
        .Field("fillOrigin", &Image::fillOrigin)
        .Field("fillAmount", &Image::fillAmount)
        .Field("fillClockwise", &Image::fillClockwise)
        .Field("preserveAspect", &Image::preserveAspect)
        .Field("fillCenter", &Image::fillCenter)
        .Field("pixelsPerUnitMultiplier", &Image::pixelsPerUnitMultiplier);

    // The layout settings here are also compared one by one in Text::SettingsChanged. A new field
    // that affects line breaks or glyph placement has to be added there too, or a change to it
    // goes unnoticed by that test.
    types.RegisterComponent<Text>("Text")
        .Base<Graphic>()
        .Field("text", &Text::text)
        .Field("font", &Text::font)
        .Field("fontSize", &Text::fontSize)
        .Field("alignment", &Text::alignment)
        .Field("wrap", &Text::wrap)
        .Field("lineSpacing", &Text::lineSpacing)
        .Field("bestFit", &Text::bestFit)
        .Field("minFontSize", &Text::minFontSize)
        .Field("outlineColor", &Text::outlineColor)
        .Field("outlineWidth", &Text::outlineWidth);

    // --- controls --------------------------------------------------------------------------------------

    types.RegisterComponent<Selectable>("Selectable").Field("interactable", &Selectable::interactable);

    types.RegisterComponent<Button>("Button")
        .Base<Selectable>()
        .Field("onClick", &Button::onClick)
        .Operation("Press", &Button::Press);

    // The value can be reached in two ways: as a plain field, which is the member itself, and
    // through the SetValue operation, which runs the method.
    types.RegisterComponent<Slider>("Slider")
        .Base<Selectable>()
        .Field("fillRect", &Slider::fillRect)
        .Field("handleRect", &Slider::handleRect)
        .Field("direction", &Slider::direction)
        .Field("minValue", &Slider::minValue)
        .Field("maxValue", &Slider::maxValue)
        .Field("value", &Slider::value)
        .Field("onValueChanged", &Slider::onValueChanged)
        .Operation("SetValue", &Slider::SetValue);

    // The caret is drawn right after the graphic that textComponent refers to, so a field without
    // one shows no caret. The onEndEdit event fires when focus ends with a text different from the
    // one at focus.
    types.RegisterComponent<InputField>("InputField")
        .Base<Selectable>()
        .Field("text", &InputField::text)
        .Field("textComponent", &InputField::textComponent)
        .Field("placeholder", &InputField::placeholder)
        .Field("characterLimit", &InputField::characterLimit)
        .Field("caretColor", &InputField::caretColor)
        .Field("onValueChanged", &InputField::onValueChanged)
        .Field("onEndEdit", &InputField::onEndEdit)
        .Operation("SetText", &InputField::SetText)
        .Operation("Unfocus", &InputField::Unfocus);

    // While the area is held, UISystem::FeedAxes sends value to the input axis named by axis. An
    // empty axis name feeds nothing.
    types.RegisterComponent<HoldArea>("HoldArea")
        .Base<Graphic>()
        .Field("axis", &HoldArea::axis)
        .Field("value", &HoldArea::value);

    // Without a pageIndicator no dots are made, and a snapDuration of 0 makes page changes jump.
    // Elasticity is clamped to 0 to 1 when used: at 0.5, a drag 0.2 pages past the end shows 0.1,
    // if MaxOvershoot allows it. AddPage and GoToPage take arguments and are not offered as
    // operations.
    types.RegisterComponent<Pager>("Pager")
        .Base<Graphic>()
        .Field("content", &Pager::content)
        .Field("pageIndicator", &Pager::pageIndicator)
        .Field("dotSprite", &Pager::dotSprite)
        .Field("dotSize", &Pager::dotSize)
        .Field("dotSpacing", &Pager::dotSpacing)
        .Field("currentDotColor", &Pager::currentDotColor)
        .Field("otherDotColor", &Pager::otherDotColor)
        .Field("snapDuration", &Pager::snapDuration)
        .Field("snapEase", &Pager::snapEase)
        .Field("flickSpeed", &Pager::flickSpeed)
        .Field("elasticity", &Pager::elasticity)
        .Field("onPageChanged", &Pager::onPageChanged)
        .Operation("NextPage", &Pager::NextPage)
        .Operation("PreviousPage", &Pager::PreviousPage)
        .Operation("RefreshLayout", &Pager::RefreshLayout);
}

}  // namespace platform
