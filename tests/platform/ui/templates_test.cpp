// UI content from templates: Vector2 and colour values, sprite and font references, presses bound to
// operations of any component (with the event's value or a fixed argument), the load errors of broken
// bindings and pictures, and the resource paths of layers and elements.
#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <fmt/format.h>

#include <memory>
#include <string>
#include <vector>

#include "platform/log.h"
#include "platform/registry.h"
#include "platform/resources.h"
#include "ui_fixture.h"

namespace platform::ui {

/// A stand-in for the game's elements: records the operations templates call on it.
class UiTestPanel : public Component {
public:
    Vector2 offset;
    Color tint;
    // One entry per call in the order of arrival, written as the operation's name and, if it takes
    // a value, a colon and the value. Comparing the whole list therefore also catches calls that
    // are missing, doubled or out of order.
    std::vector<std::string> calls;
    void Hide() { calls.push_back("Hide"); }
    // Takes its text by const reference while SetTitle takes it by value, so the registration has
    // to treat both signatures as operations taking a text.
    void ChangeNickName(const std::string& name) { calls.push_back("ChangeNickName:" + name); }
    void SetTitle(std::string title) { calls.push_back("SetTitle:" + title); }
    // fmt writes a float in its shortest exact form, so 0.75 is recorded as "SetVolume:0.75"
    // without trailing zeros.
    void SetVolume(float v) { calls.push_back(fmt::format("SetVolume:{}", v)); }
};
/// Derived types have the operations of their bases.
class UiTestShopPanel : public UiTestPanel {
public:
    // Writes into the list inherited from the base, so calls to derived and base operations keep
    // their common order.
    void OpenShop() { calls.push_back("OpenShop"); }
};

namespace {

using ::testing::HasSubstr;
using testing::UiTest;

/// The platform's types and the stand-ins.
std::shared_ptr<const TypeRegistry> UiTestTypes() {
    // A new registry for each caller: one that a test fills differently does not affect the
    // others.
    auto types = std::make_shared<TypeRegistry>();
    // The platform's own components come from here. Without them the templates below could not
    // name RectLayout, Button or Slider.
    RegisterTypes(*types);
    types->RegisterComponent<UiTestPanel>("UiTestPanel")
        .Field("offset", &UiTestPanel::offset)
        .Field("tint", &UiTestPanel::tint)
        .Operation("Hide", &UiTestPanel::Hide)
        .Operation("ChangeNickName", &UiTestPanel::ChangeNickName)
        .Operation("SetTitle", &UiTestPanel::SetTitle)
        .Operation("SetVolume", &UiTestPanel::SetVolume);
    // The Base call makes the fields and operations of UiTestPanel available on this type. The
    // start screen depends on it: it sets "offset" and "tint" and binds SetTitle on a
    // UiTestShopPanel, which registers just OpenShop itself.
    types->RegisterComponent<UiTestShopPanel>("UiTestShopPanel")
        .Base<UiTestPanel>()
        .Operation("OpenShop", &UiTestShopPanel::OpenShop);
    // Handed out as a pointer to const, so the registry is complete and can no longer be changed
    // through the store's pointer.
    return types;
}

// Root folder of the test content. Resource paths such as "UI/Sprites/Coin" are looked up in the
// Resources folder below it, as the expected error texts show.
const std::string TestContent = std::string(HOLDRACE_TEST_DATA) + "/canvas";

// A start screen in miniature: a panel, its nickname field, a button bound to an operation of the
// panel's derived type, one with a fixed argument, and a volume slider passing its value on.
constexpr const char* StartScreen = R"({
  "name": "Start",
  "components": [{"type": "RectLayout"}, {"type": "Canvas"}],
  "children": [
    {"name": "Panel", "components": [
      {"type": "RectLayout", "anchorMin": [0, 0], "anchorMax": [1, 1], "sizeDelta": [0, 0]},
      {"type": "UiTestShopPanel", "offset": [0, -200], "tint": "#FF8000"},
      {"type": "Image", "sprite": {"asset": "UI/Sprites/Rounded"}, "imageType": "Sliced", "color": [0.1, 0.2, 0.3, 0.8]}
    ], "children": [
      {"name": "Nickname", "components": [
        {"type": "RectLayout", "anchoredPosition": [0, 300], "sizeDelta": [700, 120]},
        {"type": "Image"},
        {"type": "InputField", "textComponent": {"ref": "Panel/Nickname/Text"},
         "onEndEdit": [{"ref": "Panel", "operation": "ChangeNickName"}]}
      ], "children": [
        {"name": "Text", "components": [
          {"type": "RectLayout", "anchorMin": [0, 0], "anchorMax": [1, 1], "sizeDelta": [0, 0]},
          {"type": "Text", "font": {"asset": "UI/Fonts/Regular"}, "fontSize": 60, "alignment": "MiddleCenter"}
        ]}
      ]},
      {"name": "Shop", "components": [
        {"type": "RectLayout", "anchoredPosition": [0, 0], "sizeDelta": [400, 140]},
        {"type": "Image", "sprite": {"asset": "UI/Sprites/Coin"}},
        {"type": "Button", "onClick": [
          {"ref": "Panel", "component": "UiTestShopPanel", "operation": "OpenShop"},
          {"ref": "Panel", "operation": "SetTitle", "argument": "Shop"}
        ]}
      ]},
      {"name": "Volume", "components": [
        {"type": "RectLayout", "anchoredPosition": [0, -300], "sizeDelta": [800, 80]},
        {"type": "Image"},
        {"type": "Slider", "fillRect": {"ref": "Panel/Volume/Fill"}, "value": 0.5,
         "onValueChanged": {"ref": "Panel", "operation": "SetVolume"}}
      ], "children": [
        {"name": "Fill", "components": [{"type": "RectLayout"}, {"type": "Image", "hitTestTarget": false}]}
      ]}
    ]}
  ]
})";

// Gives each test a fresh store over the test content, so no asset loaded by one test is already
// cached in another.
class UiTemplates : public UiTest {
protected:
    // Parses a template and places it in the fixture's scene, which owns the result. The name
    // takes the place of a file name in load errors.
    SceneObject& Build(const char* text, const char* name = "Start.json") {
        TemplateRef t = store.ParseTemplate(text, name);
        // An EXPECT because the fatal ASSERT macros need a function returning void. A failed parse
        // is therefore recorded, and the next line still runs.
        EXPECT_TRUE(t) << name;
        return Instantiate(t, scene);
    }
    // Declared before the store so that it is already listening while the store is constructed; a
    // store logs its registry's problems at that moment.
    log::Capture capture;
    ResourceStore store{TestContent, UiTestTypes()};
};

// Follows one screen from its template to its events: fields and sprites first, then a press, a
// finished text edit and a slider change, each checked through the panel's list of calls.
TEST_F(UiTemplates, ABuiltScreenCallsTheOperationsItsTemplateBinds) {
    SceneObject& root = Build(StartScreen);
    // The message on the right is evaluated only when the check fails, and then the list has a
    // first entry, so front() is not called on an empty one.
    EXPECT_TRUE(capture.Texts(LogLevel::Error).empty()) << capture.Texts(LogLevel::Error).front();
    auto* panel = root.GetTransform().Find("Panel")->Object().GetComponent<UiTestShopPanel>();
    ASSERT_NE(panel, nullptr);
    EXPECT_EQ(panel->offset, (Vector2{0, -200}));
    // "#FF8000" read as bytes: FF is 255, 80 is 128 and 00 is 0.
    EXPECT_EQ(panel->tint, Color::FromBytes(255, 128, 0));
    auto* image = panel->GetComponent<Image>();
    ASSERT_TRUE(image->sprite);
    EXPECT_EQ(image->sprite->border.left, 44) << "the border comes from the sprite's settings file";
    EXPECT_EQ(image->sprite->Width(), 128);
    // The template gives this colour as a list of numbers instead of a hex text; the fourth one is
    // the alpha.
    EXPECT_FLOAT_EQ(image->color.a, 0.8f);
    auto* coin = root.GetTransform().Find("Panel/Shop")->Object().GetComponent<Image>();
    ASSERT_TRUE(coin->sprite) << "a picture without a settings file is a sprite too";
    // Without a settings file there is nothing to read a border from, so all its edges stay at
    // their default.
    EXPECT_EQ(coin->sprite->border, Edges{});
    EXPECT_EQ(coin->sprite->Name(), "UI/Sprites/Coin");

    // Taps are aimed at laid-out rectangles, so the layout has to run before the first one.
    Layout();
    ui.Tap(*root.GetTransform().Find("Panel/Shop")->Object().GetComponent<RectLayout>());
    // The calls run in the order of the template's list. The first names its component; the second
    // leaves it out, so the operation is searched for on the panel object and found through the
    // base type.
    EXPECT_EQ(panel->calls, (std::vector<std::string>{"OpenShop", "SetTitle:Shop"}));

    panel->calls.clear();
    const auto& nickname = *root.GetTransform().Find("Panel/Nickname")->Object().GetComponent<RectLayout>();
    // The tap gives the field the focus, the text goes to the focused field, and Return ends the
    // edit, which raises onEndEdit. The letters lie outside ASCII, so the check also covers text
    // of several bytes per character.
    ui.Tap(nickname);
    ui.InjectText("Ли");
    ui.InjectKey("Return", true);
    EXPECT_EQ(panel->calls, (std::vector<std::string>{"ChangeNickName:Ли"}))
        << "the field's text is passed on";

    panel->calls.clear();
    auto* field = nickname.GetComponent<InputField>();
    // The event keeps template bindings apart from listeners added in code, so this clears just
    // the latter.
    field->onEndEdit.RemoveAllListeners();
    ui.Tap(nickname);
    ui.InjectText("!");
    ui.InjectKey("Return", true);
    // The field still holds the earlier text and the new character goes to its end, so the call
    // passes the whole content and not only what was typed last.
    EXPECT_EQ(panel->calls, (std::vector<std::string>{"ChangeNickName:Ли!"}))
        << "removing the run-time listeners keeps what the template bound";

    panel->calls.clear();
    // Setting the value from code raises the event as well. The slider starts at 0.5, so 0.75 is a
    // real change. Its binding is written as a single object, not as a list of one, and must work
    // just the same.
    root.GetTransform().Find("Panel/Volume")->Object().GetComponent<Slider>()->SetValue(0.75f);
    EXPECT_EQ(panel->calls, (std::vector<std::string>{"SetVolume:0.75"}));
}

// A binding must cope with a target that disappears after the template was built, since windows
// and their parts have different lifetimes.
TEST_F(UiTemplates, ACallWhoseTargetIsGoneIsSkippedQuietly) {
    SceneObject& root = Build(StartScreen);
    Layout();
    SceneObject& panel = root.GetTransform().Find("Panel")->Object();
    Button* shop = root.GetTransform().Find("Panel/Shop")->Object().GetComponent<Button>();
    Scene& s = scene;
    // Destroys the component alone. The button is a child of the panel object, so destroying that
    // object would take the button along and leave nothing to press.
    s.Destroy(*panel.GetComponent<UiTestShopPanel>());
    // Destruction is put off until this call; before it the component would still be there to
    // receive the operations.
    s.FlushDestroyed();
    // Drops what building and layout may have logged, so that the check judges the press alone.
    capture.Clear();
    shop->Press();
    EXPECT_TRUE(capture.Lines().empty());
}

// A broken call is left out with one error while the template and its other calls stay usable.
// Each case damages a single thing and checks both the message and the number of calls that
// remain.
TEST_F(UiTemplates, BrokenBindingsAreLoadErrorsNamingTheFileAndPathAndTheRestStillBinds) {
    // Builds a one-object template around a piece of JSON. `calls` is inserted as it stands,
    // quotes and brackets included, which is how a case can pass something that is no list at all.
    // In the bindings "." names the object itself.
    auto screen = [](const std::string& calls, const std::string& event = "onClick",
                     const std::string& component = "Button") {
        return R"({"name": "Bad", "components": [{"type": "RectLayout"}, {"type": "UiTestPanel"}, {"type": ")" +
               component + R"(", ")" + event + R"(": )" + calls + "}]}";
    };
    // The component with the event is the third in the list, after RectLayout and UiTestPanel, so
    // its index in the error path is 2.
    const std::string at = "Bad.json: /components/2/";
    struct Case {
        const char* name;
        std::string text;
        std::string error;
        size_t bound;  // calls that still bind
    } cases[] = {
        {"an operation nobody has",
         screen(
             R"([{"ref": ".", "component": "UiTestPanel", "operation": "Explode"}, {"ref": ".", "operation": "Hide"}])"),
         at + "onClick/0/operation: UiTestPanel has no operation \"Explode\" (it has: ChangeNickName, Hide, "
              "SetTitle, "
              "SetVolume)",
         1},
        {"no component on the object has the operation", screen(R"([{"ref": ".", "operation": "Explode"}])"),
         at + "onClick/0/operation: no component of object \".\" has an operation \"Explode\"", 0},
        {"a component the object does not carry",
         screen(R"([{"ref": ".", "component": "Slider", "operation": "SetValue"}])"),
         at + "onClick/0/ref: object \".\" has no Slider component", 0},
        {"an operation taking a text on an event that passes nothing",
         screen(R"([{"ref": ".", "operation": "ChangeNickName"}])"),
         at + "onClick/0: operation ChangeNickName takes a text but this event passes nothing; give the call "
              "an "
              "\"argument\"",
         0},
        {"a fixed argument of the wrong kind",
         screen(R"([{"ref": ".", "operation": "SetVolume", "argument": "loud"}])"),
         at + "onClick/0/argument: expected a number, got \"loud\"", 0},
        {"an argument for an operation that takes nothing",
         screen(R"([{"ref": ".", "operation": "Hide", "argument": 1}])"),
         at + "onClick/0/argument: operation Hide takes nothing; leave \"argument\" out", 0},
        {"a number event's value does not make a text",
         screen(R"([{"ref": ".", "operation": "SetTitle"}])", "onValueChanged", "Slider"),
         at + "onValueChanged/0: operation SetTitle takes a text but this event passes a number; give the "
              "call an "
              "\"argument\"",
         0},
        {"a stray member", screen(R"([{"ref": ".", "operation": "Hide", "when": "now"}])"),
         at + "onClick/0/when: unexpected member \"when\" in a call", 0},
        {"a path that names nothing", screen(R"([{"ref": "Nowhere", "operation": "Hide"}])"),
         at + "onClick/0/ref:", 0},
        {"not a list of calls", screen(R"("Hide")"), at + "onClick: expected a list of calls, got \"Hide\"",
         0},
    };
    for (const Case& c : cases) {
        // Errors of the previous case would otherwise be counted again below.
        capture.Clear();
        TemplateRef t = store.ParseTemplate(c.text, "Bad.json");
        // The template must still load: a bad binding costs the call, not the whole object.
        ASSERT_TRUE(t) << c.name;
        const auto errors = capture.Texts(LogLevel::Error);
        // Exactly one error, so a bad call does not set off further messages. The assertion also
        // guards the access to the first entry.
        ASSERT_EQ(errors.size(), 1u) << c.name;
        // A part of the message is enough, because the full line carries more text around it; for
        // the path that names nothing, just the place is checked.
        EXPECT_THAT(errors[0], HasSubstr(c.error)) << c.name;
        SceneObject& o = Instantiate(t, scene);
        size_t bound = 0;
        // A case's object has either a Button or a Slider, so one of the two lookups finds nothing
        // and the other sets the count. In the first case "Explode" is dropped and "Hide" binds,
        // which gives 1.
        if (auto* b = o.GetComponent<Button>())
            bound = b->onClick.bound.size();
        if (auto* s = o.GetComponent<Slider>())
            bound = s->onValueChanged.bound.size();
        EXPECT_EQ(bound, c.bound) << c.name;
    }
}

// Operations belong to the registry they were registered in: a store reading through another one does not
// find them, and a name registered twice on one type keeps its first registration and is reported.
TEST(UiOperations, EachRegistryHasItsOwnOperationsAndARepeatedNameKeepsTheFirst) {
    // The same template is read through both registries, so a different outcome can come only from
    // what each of them has registered.
    constexpr const char* Panel = R"({"name": "P", "components": [
      {"type": "UiTestPanel"}, {"type": "Button", "onClick": {"ref": ".", "operation": "Hide"}}]})";
    auto repeated = std::make_shared<TypeRegistry>();
    RegisterTypes(*repeated);
    // The second "Hide" points to a method taking a text on purpose: the argument kind then tells
    // which of the two registrations was kept.
    repeated->RegisterComponent<UiTestPanel>("UiTestPanel")
        .Operation("Hide", &UiTestPanel::Hide)
        .Operation("Hide", &UiTestPanel::SetTitle);  // the name again, taking a text
    // Knows the panel as a type but has no operations for it, so the component loads and just the
    // binding fails.
    auto bare = std::make_shared<TypeRegistry>();
    RegisterTypes(*bare);
    bare->RegisterComponent<UiTestPanel>("UiTestPanel");

    const RecordType* panel = repeated->Find<UiTestPanel>();
    ASSERT_NE(panel, nullptr);
    const Operation* hide = repeated->FindOperation(*panel, "Hide");
    ASSERT_NE(hide, nullptr);
    // No argument means the method Hide itself; SetTitle would show up as a text.
    EXPECT_EQ(hide->Argument(), ArgumentKind::None) << "the first registration stays";
    // Registering does not fail on the spot. The registry keeps the problem as text until a store
    // is made from it.
    ASSERT_EQ(repeated->Problems().size(), 1u);
    EXPECT_THAT(repeated->Problems()[0], HasSubstr("[Registry] operation \"Hide\" of "));
    EXPECT_THAT(repeated->Problems()[0], HasSubstr("UiTestPanel is registered twice"));
    {
        // The inner block ends this capture and its store before the second pair is made, so the
        // messages of the two registries do not mix.
        log::Capture capture;
        ResourceStore store{TestContent, repeated};
        // Making the store logs the registry's problems as errors, word for word, before any
        // template is read.
        EXPECT_EQ(capture.Texts(LogLevel::Error), repeated->Problems());
        EXPECT_TRUE(store.ParseTemplate(Panel, "Panel.json"));
        // Still the one error from the registration: the kept "Hide" takes nothing, which fits a
        // press that passes nothing.
        EXPECT_EQ(capture.Texts(LogLevel::Error).size(), 1u) << "the binding itself is fine";
    }
    EXPECT_TRUE(bare->Problems().empty());
    // The C++ type is the same in both registries, so this fails if operations are kept per type
    // instead of per registry.
    EXPECT_EQ(bare->FindOperation(*bare->Find<UiTestPanel>(), "Hide"), nullptr);
    log::Capture capture;
    ResourceStore store{TestContent, bare};
    store.ParseTemplate(Panel, "Panel.json");
    ASSERT_EQ(capture.Texts(LogLevel::Error).size(), 1u);
    EXPECT_THAT(capture.Texts(LogLevel::Error)[0], HasSubstr("Panel.json"));
    // The panel has no RectLayout before it here, so the button is component 1.
    EXPECT_THAT(capture.Texts(LogLevel::Error)[0], HasSubstr("/components/1/onClick"));
    EXPECT_THAT(capture.Texts(LogLevel::Error)[0], HasSubstr("has an operation \"Hide\""));
}

TEST_F(UiTemplates, SpritesAreLoadedByPathAndBadPicturesAreReported) {
    // The path has neither the Resources folder nor a file ending; the store adds both.
    auto rounded = store.LoadData<Sprite>("UI/Sprites/Rounded");
    ASSERT_TRUE(rounded);
    EXPECT_EQ(rounded->Width(), 128);
    EXPECT_EQ(rounded->border.top, 44);
    // Compares pointers: a second load must return the object already made, so elements that use
    // the same sprite share it.
    EXPECT_EQ(store.LoadData<Sprite>("UI/Sprites/Rounded"), rounded) << "one instance per path";
    // Two kinds of failure are told apart by the file they name: the .png when the picture cannot
    // be read, the .json when nothing is found under the path.
    struct Case {
        const char* path;
        std::string error;
    } cases[] = {
        {"UI/Sprites/NoPicture", "/Resources/UI/Sprites/NoPicture.png: cannot read the sprite's picture"},
        {"UI/Sprites/Corrupt", "/Resources/UI/Sprites/Corrupt.png: cannot read the sprite's picture"},
        {"UI/Sprites/Nothing", "/Resources/UI/Sprites/Nothing.json: no such data asset"},
    };
    for (const Case& c : cases) {
        capture.Clear();
        // A failed load gives null and one error, so a caller has to check the pointer before
        // using it.
        EXPECT_EQ(store.LoadData<Sprite>(c.path), nullptr) << c.path;
        ASSERT_EQ(capture.Texts(LogLevel::Error).size(), 1u) << c.path;
        EXPECT_THAT(capture.Texts(LogLevel::Error)[0], HasSubstr(c.error)) << c.path;
    }
}

TEST_F(UiTemplates, AFontThatCannotBeLoadedIsReportedOnceAndItsTextsStayEmpty) {
    auto missing = store.LoadData<FontAsset>("UI/Fonts/Missing");
    // The font asset itself loads although its font file does not exist; the failure appears only
    // when a text needs the font.
    ASSERT_TRUE(missing);
    SceneObject& canvas = MakeCanvas();
    Text& text = MakeFill(canvas, "Caption").AddComponent<Text>();
    text.font = missing;
    text.text = "Start";
    // Cleared after the setup, so the count below covers the two layouts and nothing before them.
    capture.Clear();
    Layout();
    // The second layout meets the same missing file again and must stay silent; otherwise the
    // error would return with each layout.
    Layout();
    // The text is not empty, so the missing vertices come from the font and not from having
    // nothing to draw.
    EXPECT_EQ(text.Vertices().Count(), 0);
    EXPECT_EQ(capture.CountContaining("NoSuchFont.ttf"), 1);
}

TEST_F(UiTemplates, LayersAndElementsLoadFromTheirResourcePaths) {
    // Expands to "Prefabs/UI/Foreground". The path is put together at run time, the way a caller
    // that knows just a layer's name would do it.
    TemplateRef layer = store.LoadTemplate(fmt::format("Prefabs/UI/{0}", "Foreground"));
    // The name is used twice, for the folder and for the file in it:
    // "Modules/UIModules/TestWindow/TestWindow".
    TemplateRef window = store.LoadTemplate(fmt::format("Modules/UIModules/{0}/{0}", "TestWindow"));
    ASSERT_TRUE(layer);
    ASSERT_TRUE(window);
    SceneObject& root = Instantiate(layer, scene);
    // The window is placed below the layer's root, so one layout covers both and the tap can reach
    // the window's button.
    SceneObject& copy = Instantiate(window, scene, &root.GetTransform());
    EXPECT_EQ(window.Name(), "TestWindow");
    Layout();
    SceneObject& close = copy.GetTransform().Find("Close")->Object();
    EXPECT_TRUE(ui.Tap(*close.GetComponent<RectLayout>()));
    // The binding stored in the window's file finds the panel on this copy of the window, and one
    // tap gives one call.
    EXPECT_EQ(copy.GetComponent<UiTestPanel>()->calls, (std::vector<std::string>{"Hide"}));
    EXPECT_TRUE(capture.Texts(LogLevel::Error).empty());
}

}  // namespace
}  // namespace platform::ui
