// How template values are read into fields of each supported kind, and how bad values are reported.
#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <functional>

#include "platform/log.h"
#include "platform/resources.h"
#include "test_types.h"

namespace resources_test {
namespace {

using namespace platform;
using ::testing::ElementsAre;

// One TestProbe on a root with a child "Spawns", its entry completed by `fields`.
class FieldValues : public ::testing::Test {
protected:
    // Pastes `fields` into the only component entry, parses the text under the name "inline.json",
    // builds it and returns the probe on the root. The fragment follows a comma, so it must hold
    // at least one JSON member; several may be given, separated by commas. GetComponent is
    // dereferenced directly, so a bad field value must still leave the TestProbe itself in place,
    // which the tests of bad values depend on. Copies from earlier calls stay in `scene`, so a
    // returned reference does not become invalid when Build runs again.
    TestProbe& Build(const std::string& fields) {
        TemplateRef t = store.ParseTemplate(
            R"({"name": "Inline", "children": [{"name": "Spawns"}], "components": [{"type": "TestProbe", )" +
                fields + "}]}",
            "inline.json");
        return *Instantiate(t, scene).GetComponent<TestProbe>();
    }

    // Declared before the store so that it is already listening while the store is constructed,
    // and is destroyed after it.
    log::Capture capture;
    // Rooted in the test data because some cases name real assets: "Data/Shop/car0" must be found
    // before it can be refused as the wrong kind.
    ResourceStore store{std::string(HOLDRACE_TEST_DATA) + "/templates", TestTypes()};
    // Last member, so it is destroyed first: the built copies go before the store they were parsed
    // with.
    Scene scene;
};

// A JSON fragment for Build and the condition its probe must meet. The condition is a
// std::function because each lambda has a type of its own and all of them must fit in one array.
struct GoodCase {
    const char* fields;
    std::function<bool(const TestProbe&)> holds;
};

// Builds a fresh probe for each case, then requires both the right value and an empty error log.
// The cases also fix the lenient forms: 4.0 counts as an integer, an enum takes its name or its
// number, a colour of three channels gets alpha 1, and 100000 is still inside the limit for
// vectors.
TEST_F(FieldValues, EachKindReadsItsDocumentedForms) {
    // Hex colours are read in pairs and in either letter case: "#ff0080" gives 255, 0, 128, and in
    // "#FF000080" the fourth pair, 80, is the alpha, 128.
    const GoodCase cases[] = {
        {R"("count": -3)", [](const TestProbe& p) { return p.count == -3; }},
        {R"("count": 4.0)", [](const TestProbe& p) { return p.count == 4; }},
        {R"("small": 255)", [](const TestProbe& p) { return p.small == 255; }},
        {R"("speed": 2)", [](const TestProbe& p) { return p.speed == 2.0f; }},
        {R"("ratio": 0.125)", [](const TestProbe& p) { return p.ratio == 0.125; }},
        {R"("flag": true)", [](const TestProbe& p) { return p.flag; }},
        {R"("label": "")", [](const TestProbe& p) { return p.label.empty(); }},
        {R"("offset": [1, -2, 0.5])", [](const TestProbe& p) { return p.offset == Vector3(1, -2, 0.5f); }},
        {R"("offset": [100000, -100000, 0])",
         [](const TestProbe& p) { return p.offset == Vector3(100000, -100000, 0); }},
        {R"("turn": [0, 90, 0])",
         [](const TestProbe& p) { return Quaternion::Angle(p.turn, Quaternion::Euler(0, 90, 0)) < 0.01f; }},
        {R"("tint": [0.5, 0.25, 0])", [](const TestProbe& p) { return p.tint == Color(0.5f, 0.25f, 0, 1); }},
        {R"("tint": [0, 0, 0, 0])", [](const TestProbe& p) { return p.tint == Color::Clear(); }},
        {R"("tint": "#ff0080")", [](const TestProbe& p) { return p.tint == Color::FromBytes(255, 0, 128); }},
        {R"("tint": "#FF000080")",
         [](const TestProbe& p) { return p.tint == Color::FromBytes(255, 0, 0, 128); }},
        {R"("mode": "Wild")", [](const TestProbe& p) { return p.mode == TestMode::Wild; }},
        {R"("mode": 3)", [](const TestProbe& p) { return p.mode == TestMode::Wild; }},
        {R"("numbers": [])", [](const TestProbe& p) { return p.numbers.empty(); }},
        {R"("numbers": [3, 1, 2])",
         [](const TestProbe& p) {
             // The values are deliberately out of numeric order, so a reader that sorted them
             // would fail here.
             return p.numbers == std::vector<int>{3, 1, 2};
         }},
        {R"("tuning": {"gears": 6})",
         [](const TestProbe& p) { return p.tuning.gears == 6 && p.tuning.grip == TestTuning{}.grip; }},
        {R"("tunings": [{"grip": 2}, {}])",
         [](const TestProbe& p) {
             // The empty object still makes an element. Members left out keep the defaults of
             // TestTuning, so element 1 is wholly default and element 0 differs in grip alone.
             return p.tunings.size() == 2 && p.tunings[0].grip == 2 &&
                    p.tunings[1].gears == TestTuning{}.gears;
         }},
        {R"("target": null, "buddy": null, "part": null, "item": null)",
         [](const TestProbe& p) { return !p.target && !p.buddy && !p.part && !p.item; }},
        {R"("target": {"ref": "Spawns"})",
         [](const TestProbe& p) { return p.target && p.target->Name() == "Spawns"; }},
        {R"("buddy": {"ref": "", "component": "TestProbe"})",
         [](const TestProbe& p) { return p.buddy.Get() == &p; }},
    };
    for (const GoodCase& c : cases) {
        SCOPED_TRACE(c.fields);
        // The capture is shared by all cases; without this an error from one case would also fail
        // those after it.
        capture.Clear();
        // Build runs inside this expectation, so the check of the log has to follow it.
        EXPECT_TRUE(c.holds(Build(c.fields)));
        EXPECT_TRUE(capture.Texts(LogLevel::Error).empty());
    }
}

// The same kind of fragment as in GoodCase, with the one error it must cause. The message is
// compared in full, so a change of wording in the reader has to be repeated here.
struct BadCase {
    const char* fields;
    const char* line;  ///< after "inline.json: "
};

// Each path leads from the top of the file to the exact value at fault: the component entry, the
// field, then an element index or member name. "/components/0/offset/1" is thus the second number
// of offset in the first component. Where the whole value has the wrong shape, as with [1, 2] for
// a vector, the path stops at the field.
TEST_F(FieldValues, BadValuesAreReportedWithTheirPath) {
    // Two limits apply to vectors and angles, and the message tells which was hit: 3e5 fits a
    // float but passes 100000, so it is "beyond 100 km", while 1e39 does not fit a float at all
    // and is "out of range". A plain float such as speed shows only the second kind here.
    const BadCase cases[] = {
        {R"("count": "three")", R"(/components/0/count: expected an integer, got "three")"},
        {R"("count": 2.5)", "/components/0/count: expected an integer, got 2.5"},
        {R"("count": true)", "/components/0/count: expected an integer, got true"},
        {R"("small": 256)", "/components/0/small: integer 256 is out of range (0 to 255)"},
        {R"("small": -1)", "/components/0/small: integer -1 is out of range (0 to 255)"},
        {R"("speed": 1e300)", "/components/0/speed: number 1e+300 is out of range"},
        {R"("speed": "fast")", R"(/components/0/speed: expected a number, got "fast")"},
        {R"("flag": 1)", "/components/0/flag: expected true or false, got 1"},
        {R"("label": 5)", "/components/0/label: expected a string, got 5"},
        {R"("offset": [1, 2])", "/components/0/offset: expected a vector [x, y, z], got [1,2]"},
        {R"("offset": [1, "y", 3])", R"(/components/0/offset/1: expected a number, got "y")"},
        {R"("offset": [0, 0, -100001])",
         "/components/0/offset/2: number -100001 is beyond 100 km; positions, sizes and angles stay within "
         "-100000...100000"},
        {R"("turn": [0, 3e5, 0])",
         "/components/0/turn/1: number 300000.0 is beyond 100 km; positions, sizes and angles stay within "
         "-100000...100000"},
        {R"("offset": [0, 1e39, 0])", "/components/0/offset/1: number 1e+39 is out of range"},
        {R"("turn": {"x": 0})",
         R"(/components/0/turn: expected Euler angles in degrees [x, y, z], got {"x":0})"},
        {R"("tint": "#12345")",
         R"(/components/0/tint: expected a colour "#RRGGBB" or "#RRGGBBAA", got "#12345")"},
        {R"("tint": "#GG0000")",
         R"(/components/0/tint: expected a colour "#RRGGBB" or "#RRGGBBAA", got "#GG0000")"},
        {R"("tint": [2, 0, 0])", "/components/0/tint/0: colour channel 2 is outside 0...1"},
        {R"("mode": 1)", "/components/0/mode: 1 is not a value of TestMode (Calm, Wild)"},
        {R"("mode": [0])", "/components/0/mode: expected a value name or number of TestMode, got [0]"},
        {R"("numbers": {"a": 1})", R"(/components/0/numbers: expected an array, got {"a":1})"},
        {R"("tuning": 3)", "/components/0/tuning: expected an object, got 3"},
        {R"("tuning": {"wheels": 4})",
         R"(/components/0/tuning/wheels: unknown field "wheels" of TestTuning)"},
        {R"("target": "Spawns")",
         R"(/components/0/target: expected an object reference {"ref": path}, got "Spawns")"},
        {R"("target": {"ref": 5})", "/components/0/target/ref: expected an object path, got 5"},
        {R"("target": {"ref": ".", "component": "TestProbe"})",
         R"(/components/0/target/component: unexpected member "component" in a reference)"},
        {R"("buddy": {"ref": ".", "component": "TestMarker"})",
         "/components/0/buddy/component: TestMarker is not a TestProbe"},
        {R"("buddy": {"ref": ".", "component": "Nope"})",
         R"(/components/0/buddy/component: unknown component type "Nope")"},
        {R"("buddy": {"ref": "Spawns"})",
         R"(/components/0/buddy/ref: object "Spawns" has no TestProbe component)"},
        {R"("part": "Prefabs/Gadget")",
         R"(/components/0/part: expected a resource reference {"asset": "Folder/Name"}, got "Prefabs/Gadget")"},
        {R"("part": {"asset": "../x"})",
         R"(/components/0/part/asset: bad resource path "../x": ".." segments are not allowed)"},
        {R"("part": {"asset": "Data/Shop/car0"})",
         R"(/components/0/part/asset: asset "Data/Shop/car0" is a data asset)"},
        {R"("item": {"asset": "Scenes/Main"})", R"(/components/0/item/asset: asset "Scenes/Main" not found)"},
    };
    for (const BadCase& c : cases) {
        SCOPED_TRACE(c.fields);
        capture.Clear();
        // The probe is not needed, only what building it logs.
        Build(c.fields);
        // ElementsAre with one entry also fails on a second message, so one mistake may not set
        // off follow-up errors.
        EXPECT_THAT(capture.Texts(LogLevel::Error), ElementsAre(std::string("inline.json: ") + c.line));
    }
}

// A list keeps one slot per JSON element, even for those that cannot be read. If "x" were dropped
// from [1, "x", 3], the 3 would move from index 2 to index 1 and any list matched to it by
// position would be out of step.
TEST_F(FieldValues, ABadListElementStaysDefaultSoIndicesLineUp) {
    TestProbe& probe =
        Build(R"("numbers": [1, "x", 3], "points": [{"ref": "Spawns"}, {"ref": "Gone"}, {"ref": "."}])");
    // The unreadable element holds 0, the default of an int.
    EXPECT_THAT(probe.numbers, ElementsAre(1, 0, 3));
    ASSERT_EQ(probe.points.size(), 3u);
    EXPECT_NE(probe.points[0], nullptr);
    // A path that finds nothing leaves a null in its slot instead of shortening the list.
    EXPECT_EQ(probe.points[1], nullptr);
    // "." is the object that holds the component. The elements are transforms, so the reference
    // yields that object's transform.
    EXPECT_EQ(probe.points[2], &probe.GetTransform());
    // One error for "x" and one for "Gone"; the good elements add none.
    EXPECT_EQ(capture.Texts(LogLevel::Error).size(), 2u);
}

}  // namespace
}  // namespace resources_test
