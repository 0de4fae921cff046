// Buttons, the hold area that drives, input fields and sliders, pressed the way a player presses them.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "platform/window.h"
#include "ui_fixture.h"

namespace platform::ui {
namespace {

using testing::UiTest;

// --- the hold area and buttons --------------------------------------------------------------------

class Driving : public UiTest {
protected:
    // The button is made after the hold area on the same canvas, so it lies above it and takes the
    // presses where the two overlap. Layout() has to run before Middle(), which reads a position
    // that exists only once the canvas is laid out.
    void SetUp() override {
        SceneObject& canvas = MakeCanvas();
        holdObject = &MakeFill(canvas, "HoldArea");
        hold = &holdObject->AddComponent<HoldArea>();
        buttonObject = &MakeElement(canvas, "Button", {0.5f, 0.8f}, {0, 0}, {400, 160});
        Paint(*buttonObject);
        button = &buttonObject->AddComponent<Button>();
        button->onClick.AddListener([this] { ++clicks; });
        Layout();
        onButton = Middle(*buttonObject);
        onHold = {270, 900};
    }
    // Reads the axis from the input rather than asking the HoldArea, so the tests see the combined
    // value of every source that feeds Jump.
    float Jump() const { return input.GetAxis(axes::Jump); }

    SceneObject* holdObject = nullptr;
    HoldArea* hold = nullptr;
    SceneObject* buttonObject = nullptr;
    Button* button = nullptr;
    int clicks = 0;
    Vector2 onButton, onHold;
};

// The clicks add up through the test: the tap with finger 1 makes one, the later tap with finger 2
// the second.
TEST_F(Driving, APressOnAButtonNeverDrivesButAHoldOnTheHoldAreaDoes) {
    Down(onButton, 1);
    EXPECT_EQ(Jump(), 0) << "the button is over the hold area and takes the press";
    Up(onButton, 1);
    EXPECT_EQ(clicks, 1);
    EXPECT_EQ(Jump(), 0);

    Down(onHold, 1);
    EXPECT_EQ(Jump(), 1);
    // The release follows the finger and not the place: 500 units away from the press the axis
    // must still read 1.
    Move({onHold.x, onHold.y - 500}, 1);
    EXPECT_EQ(Jump(), 1) << "a finger that wanders while held still holds";
    // Finger 1 is still down here. The second pointer id gives the button a press of its own, so
    // its release must not end the hold.
    Down(onButton, 2);
    Up(onButton, 2);
    EXPECT_EQ(clicks, 2) << "a second finger works the button meanwhile";
    EXPECT_EQ(Jump(), 1);
    Up(onHold, 1);
    EXPECT_EQ(Jump(), 0);
}

// A hold belongs to the set of fingers on the area. When finger 1 lifts, finger 2 remains and the
// axis stays at 1; only the second release brings it to 0.
TEST_F(Driving, TwoFingersOnTheHoldAreaHoldUntilTheLastLifts) {
    Down(onHold, 1);
    Down({onHold.x + 100, onHold.y}, 2);
    Up(onHold, 1);
    EXPECT_EQ(Jump(), 1);
    Up(onHold, 2);
    EXPECT_EQ(Jump(), 0);
}

// Each row ends a running hold by a different route without a release of the finger. The rows
// share one scene, so each undo must restore the area for the next row; the group added by the
// third row stays on the object, switched back to interactable.
TEST_F(Driving, AHoldEndsWhenItsAreaGoesAwayOrStopsBeingInteractive) {
    struct Case {
        const char* name;
        std::function<void()> end;
        std::function<void()> undo;
    } cases[] = {
        {"deactivated while held", [&] { holdObject->SetActive(false); },
         [&] { holdObject->SetActive(true); }},
        {"switched off while held", [&] { hold->SetEnabled(false); }, [&] { hold->SetEnabled(true); }},
        {"a canvas group above turns interaction off",
         [&] { holdObject->AddComponent<UIGroup>().interactable = false; },
         [&] { holdObject->GetComponent<UIGroup>()->interactable = true; }},
        {"the window lost focus", [&] { ui.CancelPointers(); }, [] {}},
    };
    for (const Case& c : cases) {
        Down(onHold, 1);
        // An assertion rather than an expectation: if the hold never began, the zero checked below
        // would prove nothing.
        ASSERT_EQ(Jump(), 1) << c.name;
        c.end();
        ui.FeedAxes();  // as the engine does after input, every frame
        EXPECT_EQ(Jump(), 0) << c.name;
        c.undo();
        ui.FeedAxes();
        // The finger comes up only after the area is back, so this late release must be harmless,
        // and id 1 is free again for the next row's press.
        Up(onHold, 1);
        EXPECT_EQ(Jump(), 0) << c.name << ": nothing held afterwards";
    }
    // Destruction cannot be undone, so it stands after the table as the last step. Neither
    // holdObject nor hold is used again from here on.
    Down(onHold, 1);
    scene.Destroy(*holdObject);
    scene.FlushDestroyed();
    ui.FeedAxes();
    EXPECT_EQ(Jump(), 0) << "destroyed while held";
}

// The axis keeps a value per source. The keyboard's 1 is set directly, and the release on the hold
// area may clear only the area's own share, so Jump still reads 1.
TEST_F(Driving, OtherSourcesOfTheAxisAreLeftAlone) {
    input.SetAxisSource(axes::Jump, axes::SourceKeyboard, 1);
    Down(onHold, 1);
    Up(onHold, 1);
    EXPECT_EQ(Jump(), 1) << "the space bar still holds";
}

TEST_F(Driving, AButtonClicksOnlyWhileInteractableButPressAlwaysRuns) {
    button->interactable = false;
    Down(onButton);
    Up(onButton);
    EXPECT_EQ(clicks, 0);
    // The button's own flag goes back on first, so that the group added next is the only thing
    // that can stop the click.
    button->interactable = true;
    buttonObject->AddComponent<UIGroup>().interactable = false;
    Down(onButton);
    Up(onButton);
    EXPECT_EQ(clicks, 0) << "a group above can switch it off";
    EXPECT_EQ(Jump(), 0) << "a switched-off button still covers the hold area";
    // Press() skips the interactable test: the group is still off here, yet the count goes from 0
    // to 1.
    button->Press();
    EXPECT_EQ(clicks, 1);
}

// --- input fields ---------------------------------------------------------------------------------

class Editing : public UiTest {
protected:
    // The backdrop is painted first and lies behind the field, so a tap beside the field lands on
    // a graphic that is not an input field. The field writes to one child Text and shows the other
    // while it is empty; the two listeners record finished edits and each switch of text input.
    void SetUp() override {
        SceneObject& canvas = MakeCanvas();
        elsewhere = &MakeFill(canvas, "Backdrop");
        Paint(*elsewhere);
        fieldObject = &MakeElement(canvas, "Field", Vector2::Half(), {0, 0}, {700, 120});
        Paint(*fieldObject);
        field = &fieldObject->AddComponent<InputField>();
        SceneObject& textObject = MakeFill(*fieldObject, "Text");
        field->textComponent = &textObject.AddComponent<Text>();
        SceneObject& placeholderObject = MakeFill(*fieldObject, "Placeholder");
        Text& placeholder = placeholderObject.AddComponent<Text>();
        placeholder.text = "Player";
        field->placeholder = &placeholder;
        field->onEndEdit.AddListener([this](const std::string& t) { ends.push_back(t); });
        ui.SetTextInputHandler([this](bool on) { textInput.push_back(on); });
        Layout();
    }
    void Tap(Vector2 at) {
        Down(at, 5);
        Up(at, 5);
    }
    // Takes focus through a real press, not a direct call, so it relies on the layout made in
    // SetUp.
    void Focus() { Tap(Middle(*fieldObject)); }

    SceneObject* elsewhere = nullptr;
    SceneObject* fieldObject = nullptr;
    InputField* field = nullptr;
    // One entry per finished edit, oldest first. The tests never clear it, so the sizes they check
    // are running totals.
    std::vector<std::string> ends;
    std::vector<bool> textInput;
};

TEST_F(Editing, KeysAndTextEditWholeCodePoints) {
    // One step of an edit: value holds the text for Type and the key's name for Key.
    struct Op {
        enum { Type, Key } kind;
        std::string value;
    };
    // A limit of 0 means none, as the nine code points of the first row show. For "añb" two Lefts
    // go from the end past b and past ñ, so X gives "aXñb"; steps of one byte would stop inside
    // the ñ. The literal with bad bytes is split after \xc3 because the b would otherwise be read
    // as part of the hex escape.
    struct Case {
        const char* name;
        std::string initial;
        int limit;
        std::vector<Op> ops;
        std::string expected;
    } cases[] = {
        {"typed multi-byte text", "", 0, {{Op::Type, "Zoë"}, {Op::Type, "Привет"}}, "ZoëПривет"},
        {"backspace removes a whole code point", "", 0, {{Op::Type, "ë€😀"}, {Op::Key, "Backspace"}}, "ë€"},
        {"backspace twice", "", 0, {{Op::Type, "ë€😀"}, {Op::Key, "Backspace"}, {Op::Key, "Backspace"}}, "ë"},
        {"delete after going home", "Ωmega", 0, {{Op::Key, "Home"}, {Op::Key, "Delete"}}, "mega"},
        {"the caret steps over multi-byte code points",
         "añb",
         0,
         {{Op::Key, "Left"}, {Op::Key, "Left"}, {Op::Type, "X"}},
         "aXñb"},
        {"backspace at the start does nothing", "abc", 0, {{Op::Key, "Home"}, {Op::Key, "Backspace"}}, "abc"},
        {"delete at the end does nothing", "abc", 0, {{Op::Key, "Delete"}}, "abc"},
        {"typed bytes that are not UTF-8 and control characters are dropped",
         "",
         0,
         {{Op::Type,
           "a\xff\xc3"
           "b\n\tc\xed\xa0\x80"}},
         "ab c"},
        {"the limit counts code points", "", 3, {{Op::Type, "ññññ"}}, "ñññ"},
    };
    for (const Case& c : cases) {
        // All rows share one field, so both text and limit are set afresh. The caret stands at the
        // end after focusing, which the rows that start with Backspace, Delete or Left depend on.
        field->SetText(c.initial);
        field->characterLimit = c.limit;
        Focus();
        ASSERT_TRUE(field->IsFocused()) << c.name;
        for (const Op& op : c.ops) {
            if (op.kind == Op::Type)
                ui.InjectText(op.value);
            else
                ui.InjectKey(op.value, true);
        }
        EXPECT_EQ(field->text, c.expected) << c.name;
        // The visible Text is compared only after a layout pass, while field->text is already
        // current after the last key.
        Layout();
        EXPECT_EQ(field->textComponent->text, c.expected) << c.name << ": shown";
        // This point lies on the backdrop, outside the field, so the tap takes the focus away and
        // the next row starts unfocused.
        Tap({20, 20});
        EXPECT_FALSE(field->IsFocused()) << c.name;
    }
}

// What counts is the text at focus against the text at the end. The nickname goes from "Kai99" to
// "Kai99!" and back to "Kai99", which makes exactly two reported edits; the untouched, taken back,
// escaped and hidden ones add none.
TEST_F(Editing, AnEditEndsOnlyWhenTheTextChanged) {
    field->SetText("Kai99");
    Focus();
    Tap({20, 20});
    EXPECT_TRUE(ends.empty()) << "a tap on the field and away never wipes the nickname";
    EXPECT_EQ(field->text, "Kai99");
    EXPECT_EQ(textInput, (std::vector<bool>{true, false})) << "text input on while focused, off after";

    Focus();
    ui.InjectText("!");
    ui.InjectKey("Backspace", true);
    Tap({20, 20});
    EXPECT_TRUE(ends.empty()) << "typed and taken back: nothing changed";

    Focus();
    ui.InjectText("!");
    ui.InjectKey("Return", true);
    EXPECT_EQ(ends, (std::vector<std::string>{"Kai99!"}));
    EXPECT_FALSE(field->IsFocused());

    // The text is now "Kai99!", so one Backspace at the end makes a real change, and this time the
    // tap elsewhere reports it.
    Focus();
    ui.InjectKey("Backspace", true);
    Tap({20, 20});
    EXPECT_EQ(ends.back(), "Kai99") << "a press elsewhere ends a changed edit";

    Focus();
    ui.InjectText("xyz");
    ui.InjectKey("Escape", true);
    EXPECT_EQ(field->text, "Kai99") << "Escape drops the edit";
    EXPECT_EQ(ends.size(), 2u);

    // Hiding differs from Escape: the typed "xyz" stays in the text, but no edit is reported and
    // the later "more" goes nowhere.
    Focus();
    ui.InjectText("xyz");
    fieldObject->SetActive(false);
    EXPECT_FALSE(ui.TextInputActive()) << "a field hidden while focused lets go of text input";
    EXPECT_EQ(ends.size(), 2u) << "and ends nothing";
    ui.InjectText("more");
    EXPECT_EQ(field->text, "Kai99xyz") << "nothing types into it any more";
}

// Four Backspaces empty "Nova", and the empty string is reported like any other changed text.
// After the listeners are removed the second edit also changes the text, yet the list stays at one
// entry.
TEST_F(Editing, EveryTextCanBeEnteredTheEmptyOneIncludedAndTheListenersCanBeRemoved) {
    field->SetText("Nova");
    Focus();
    for (int i = 0; i < 4; ++i) ui.InjectKey("Backspace", true);
    ui.InjectKey("Return", true);
    EXPECT_EQ(ends, (std::vector<std::string>{""}));
    Layout();
    EXPECT_TRUE(field->placeholder->Enabled()) << "the placeholder shows while the text is empty";
    field->onEndEdit.RemoveAllListeners();
    Focus();
    ui.InjectText("Lily_R");
    ui.InjectKey("Return", true);
    EXPECT_EQ(ends.size(), 1u);
    Layout();
    EXPECT_FALSE(field->placeholder->Enabled());
}

// SetText fills the field without focusing it, so the typed text and the key have no receiver and
// are ignored.
TEST_F(Editing, KeysGoNowhereWithoutAFocusedField) {
    field->SetText("abc");
    ui.InjectText("x");
    ui.InjectKey("Backspace", true);
    EXPECT_EQ(field->text, "abc");
    EXPECT_EQ(ui.FocusedField(), nullptr);
}

// --- sliders --------------------------------------------------------------------------------------

class Sliders : public UiTest {};

TEST_F(Sliders, TheValueSetsTheFillAlongTheDirectionAndADragSetsTheValue) {
    SceneObject& canvas = MakeCanvas();
    SceneObject& track = MakeElement(canvas, "Track", Vector2::Half(), {0, 0}, {800, 60});
    Paint(track);
    Slider& slider = track.AddComponent<Slider>();
    SceneObject& fill = MakeFill(track, "Fill");
    Paint(fill);
    slider.fillRect = fill.GetComponent<RectLayout>();
    std::vector<float> changes;
    slider.onValueChanged.AddListener([&](float v) { changes.push_back(v); });
    // The fill is shown by moving its anchors: it grows from the side where the direction starts.
    // RightToLeft at 0.25 therefore begins at 1 - 0.25 = 0.75 and ends at 1.
    struct Case {
        Slider::Direction direction;
        float value;
        Vector2 anchorMin, anchorMax;
    } cases[] = {
        {Slider::Direction::LeftToRight, 0.25f, {0, 0}, {0.25f, 1}},
        {Slider::Direction::RightToLeft, 0.25f, {0.75f, 0}, {1, 1}},
        {Slider::Direction::BottomToTop, 0.5f, {0, 0}, {1, 0.5f}},
        {Slider::Direction::TopToBottom, 1.5f, {0, 0}, {1, 1}},  // clamped to the range
    };
    for (const Case& c : cases) {
        slider.direction = c.direction;
        slider.SetValue(c.value);
        Layout();
        EXPECT_EQ(slider.fillRect->anchorMin, c.anchorMin);
        EXPECT_EQ(slider.fillRect->anchorMax, c.anchorMax);
    }
    // Four SetValue calls give three changes: the second row repeats 0.25 and reports nothing, and
    // 1.5 is reported as the clamped 1.
    EXPECT_EQ(changes, (std::vector<float>{0.25f, 0.5f, 1.0f}));

    slider.direction = Slider::Direction::LeftToRight;
    Layout();
    // The point is given as a fraction of the track, a quarter along and half way up. The value
    // stands at 1 before this press, so reading 0.25 afterwards proves that the press set it.
    const Vector2 quarter = ui.ScreenPoint(*track.GetComponent<RectLayout>(), {0.25f, 0.5f}).value();
    Down(quarter);
    Up(quarter);
    EXPECT_NEAR(slider.value, 0.25f, 1e-3f);
    slider.interactable = false;
    // A press at the far end would set 1 on an interactable slider, so an unchanged 0.25 shows
    // that it was ignored.
    const Vector2 end = ui.ScreenPoint(*track.GetComponent<RectLayout>(), {1, 0.5f}).value();
    Down(end);
    Up(end);
    EXPECT_NEAR(slider.value, 0.25f, 1e-3f) << "a display-only slider ignores presses";
}

}  // namespace
}  // namespace platform::ui
