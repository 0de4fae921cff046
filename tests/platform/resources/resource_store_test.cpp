// The resource store: paths, caching, folders, data assets, text, and load errors.
#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include "platform/log.h"
#include "platform/resources.h"
#include "test_types.h"

namespace resources_test {
namespace {

using namespace platform;
using ::testing::ElementsAre;
using ::testing::HasSubstr;

// The store takes the folder that holds "Resources", so a file in its messages reads as Root +
// "/Resources/" + resource path + ".json". HOLDRACE_TEST_DATA must be a macro that expands to a
// string.
const std::string Root = std::string(HOLDRACE_TEST_DATA) + "/templates";
// Ends in a slash so that a bare file name can be appended to form the start of an expected line.
const std::string Broken = Root + "/Resources/Broken/";

// GoogleTest builds a new fixture for each test, so what one test loads or has reported cannot
// reach the next. Members are destroyed in reverse order: the scene with its copies goes before
// the store, and the capture, declared first, is in place while the store is built and torn down.
class Store : public ::testing::Test {
protected:
    // Turns refs into path strings, keeping their order, so a failed match prints readable names.
    std::vector<std::string> Paths(const std::vector<TemplateRef>& refs) {
        std::vector<std::string> out;
        for (const TemplateRef& r : refs) out.push_back(r.Path());
        return out;
    }

    log::Capture capture;
    ResourceStore store{Root, TestTypes()};
    Scene scene;
};

// --- load errors ---------------------------------------------------------------------------------

struct ErrorCase {
    const char* resource;
    bool dataAsset;
    std::string line;  ///< the one error line expected
};

TEST_F(Store, EveryLoadErrorIsOneLineNamingTheFileAndPath) {
    const ErrorCase cases[] = {
        {"Broken/Nope", false, Broken + "Nope.json: no such template"},
        {"Broken/BadJson", false,
         Broken + "BadJson.json: line 3, column 40: bad JSON: syntax error while parsing object key - "
                  "unexpected ','; "
                  "expected string literal"},
        {"Broken/Array", false,
         Broken + "Array.json: expected an object node, a scene {\"objects\": [...]} or a data asset "
                  "{\"type\": ...} "
                  "at the top level"},
        {"Broken/UnknownType", false,
         Broken + "UnknownType.json: /children/0/components/0/type: unknown component type \"NoSuchThing\""},
        {"Broken/UnknownField", false,
         Broken + "UnknownField.json: /components/0/wings: unknown field \"wings\" of TestProbe"},
        {"Broken/WrongKind", false,
         Broken + "WrongKind.json: /children/2/components/0/count: expected an integer, got \"three\""},
        {"Broken/BrokenRef", false,
         Broken + "BrokenRef.json: /components/0/target/ref: no object \"Spawns/Missing\" in this template"},
        {"Broken/MissingComponent", false,
         Broken +
             "MissingComponent.json: /components/0/marker/ref: object \"Plain\" has no TestMarker component"},
        {"Broken/UnknownAsset", false,
         Broken + "UnknownAsset.json: /components/0/part/asset: asset \"Prefabs/Nope\" not found"},
        {"Broken/WrongAssetKind", false,
         Broken + "WrongAssetKind.json: /components/0/item/asset: asset \"Prefabs/Gadget\" is a template"},
        {"Broken/MissingNested", false,
         Broken + "MissingNested.json: /children/0/template: asset \"Prefabs/Gone\" not found; the child is "
                  "left out"},
        {"Broken/BadEnum", false,
         Broken + "BadEnum.json: /components/0/mode: \"Furious\" is not a value of TestMode (Calm, Wild)"},
        {"Broken/BadLayer", false, Broken + "BadLayer.json: /layer: integer 40 is out of range (0 to 31)"},
        {"Broken/FarWaypoint", false,
         Broken + "FarWaypoint.json: /children/0/children/1/position/0: number 1000000.0 is beyond 100 km; "
                  "positions, sizes and angles stay within -100000...100000"},
        {"Broken/Overflow", false,
         Broken + "Overflow.json: line 3, column 49: bad JSON: number overflow parsing '1e999'"},
        {"Broken/Latin1", false, Broken + "Latin1.json: invalid UTF-8 at byte 16 (line 2, column 15)"},
        {"Broken/BadData", true, Broken + "BadData.json: /price: expected an integer, got \"free\""},
        {"Broken/UnknownData", true,
         Broken + "UnknownData.json: /type: unknown data asset type \"NoSuchRecord\""},
        {"Prefabs/Gadget", true, Root + "/Resources/Prefabs/Gadget.json: is a template, not a data asset"},
        {"Data/Shop/car0", false, Root + "/Resources/Data/Shop/car0.json: is a data asset, not a template"},
    };
    // A case is asked twice of one store, and the two attempts together must log exactly the
    // expected line.
    for (const ErrorCase& c : cases) {
        SCOPED_TRACE(c.resource);
        // A store shared between cases could hold files or reported errors from an earlier row, so
        // each row gets its own.
        ResourceStore fresh{Root, TestTypes()};
        log::Capture lines;
        for (int attempt = 0; attempt < 2; ++attempt) {  // asking again must not repeat the error
            // The flag picks the loader, not the kind of the file. The last two rows use the wrong
            // one on purpose: Prefabs/Gadget is a template asked for as data, and Data/Shop/car0
            // is data asked for as a template.
            if (c.dataAsset)
                fresh.LoadData<TestShopItem>(c.resource);
            else
                fresh.LoadTemplate(c.resource);
        }
        // ElementsAre with one element also fixes the count, so a second error fails the case as
        // surely as wrong wording.
        EXPECT_THAT(lines.Texts(LogLevel::Error), ElementsAre(c.line));
    }
}

TEST_F(Store, ABadValueKeepsItsDefaultAndTheRestLoads) {
    // The count in this file is the string "three", so the field stays at its initializer, 7. The
    // label starts as "none", so "kept" shows that loading went on past the bad value.
    SceneObject& copy = Instantiate(store.LoadTemplate("Broken/WrongKind"), scene);
    auto* probe = copy.GetTransform().Find("C")->Object().GetComponent<TestProbe>();
    EXPECT_EQ(probe->count, TestProbe{}.count);
    EXPECT_EQ(probe->label, "kept");

    // BadData.json has "free" as its price. The store still returns an item: the id moves from its
    // default -1 to 1, while the price stays at 150.
    auto item = store.LoadData<TestShopItem>("Broken/BadData");
    ASSERT_NE(item, nullptr);
    EXPECT_EQ(item->id, 1);
    EXPECT_EQ(item->price, TestShopItem{}.price);
}

TEST_F(Store, AMissingNestedTemplateSkipsOnlyThatChild) {
    SceneObject& copy = Instantiate(store.LoadTemplate("Broken/MissingNested"), scene);
    // Asserted rather than expected, since the next line reads child 0. The missing template is
    // /children/0 in the file, so the remaining child moves down to index 0 and no empty slot is
    // left.
    ASSERT_EQ(copy.GetTransform().ChildCount(), 1);
    EXPECT_EQ(copy.GetTransform().GetChild(0)->Object().Name(), "Kept");
}

TEST_F(Store, PathsMayNotLeaveTheResourcesFolder) {
    // Covers an absolute path, a climb at the start, a climb after a valid first folder, a
    // backslash, a drive letter and an empty path. The second would land back inside Resources and
    // is refused all the same. The third shows that looking at the first segment is not enough.
    for (const char* path : {"/etc/passwd", "../Resources/Prefabs/Probe", "Prefabs/../../Scenes/Main",
                             "Prefabs\\Probe", "C:/Prefabs/Probe", ""}) {
        SCOPED_TRACE(path);
        // The fixture's store and capture serve all the paths, so the log is emptied to count the
        // lines of this path alone.
        capture.Clear();
        for (int attempt = 0; attempt < 2; ++attempt) {
            EXPECT_FALSE(store.LoadTemplate(path));
            EXPECT_FALSE(store.LoadText(path));
        }
        // Four refused calls, two through each loader, give one line: templates and text share the
        // record of what was already reported.
        EXPECT_EQ(capture.CountContaining("bad resource path \"" + std::string(path) + "\""), 1);
    }
}

// --- caching and folders -------------------------------------------------------------------------

TEST_F(Store, EachFileIsOneSharedInstance) {
    TemplateRef probe = store.LoadTemplate("Prefabs/Probe");
    // Equal refs mean the same loaded instance. The "./" and ".json" spellings below must come
    // down to the same cache entry as the plain path, or one file would be loaded as several
    // templates.
    EXPECT_EQ(store.LoadTemplate("Prefabs/Probe"), probe);
    EXPECT_EQ(store.LoadTemplate("Prefabs/./Probe"), probe);
    EXPECT_EQ(store.LoadTemplate("Prefabs/Probe.json"), probe);
    EXPECT_NE(store.LoadTemplate("Prefabs/Gadget"), probe);

    auto car = store.LoadData<TestShopItem>("Data/Shop/car0");
    EXPECT_EQ(store.LoadData<TestShopItem>("Data/Shop/car0"), car);
    // A folder listing hands out the instances that single loads cached, so pointers from the two
    // calls can be compared.
    EXPECT_EQ(store.LoadAll<TestShopItem>("Data/Shop").front(), car);
    // The link inside the asset resolves through the same cache as a direct template load.
    EXPECT_EQ(car->car, store.LoadTemplate("Prefabs/Gadget")) << "a data asset's template link";
    EXPECT_TRUE(capture.Texts(LogLevel::Error).empty());
}

TEST_F(Store, FoldersListTemplatesOfAllDepthsSortedByPath) {
    // The order is that of the whole path as text, not of depth or number: "Extra/L5" stands
    // before "L10", and "L10" before "L2" because '1' sorts below '2'. The trailing slash is
    // accepted here and left out in the next call.
    EXPECT_THAT(Paths(store.LoadAllTemplates("Prefabs/Levels/")),
                ElementsAre("Prefabs/Levels/Deco", "Prefabs/Levels/Extra/L5", "Prefabs/Levels/L10",
                            "Prefabs/Levels/L2"));
    // The type argument keeps templates with that component, so Deco drops out and the order of
    // the others does not change.
    EXPECT_THAT(Paths(store.LoadAllTemplates<TestLevel>("Prefabs/Levels")),
                ElementsAre("Prefabs/Levels/Extra/L5", "Prefabs/Levels/L10", "Prefabs/Levels/L2"));
    EXPECT_TRUE(capture.Texts(LogLevel::Error).empty());
}

TEST_F(Store, DataAssetsOfATypeIncludeDerivedTypes) {
    std::vector<int> ids;
    // Asking by the base type takes in TestSpecialItem assets as well. The ids come out as 0 to 3
    // because the listing is sorted, so the check covers order and content together.
    for (const auto& item : store.LoadAll<TestShopItem>("Data/Shop")) ids.push_back(item->id);
    EXPECT_THAT(ids, ElementsAre(0, 1, 2, 3));

    auto special = store.LoadAll<TestSpecialItem>("Data/Shop");
    // Asking by the derived type narrows the same folder to the one asset of that type; the size
    // is asserted because element 0 is read next.
    ASSERT_EQ(special.size(), 1u);
    EXPECT_EQ(special[0]->name, "Kart") << "fields registered on the base";
    EXPECT_EQ(special[0]->bonus, 5);
    // The cast gives both pointers the same type. Shared pointers compare by address, so this
    // proves that one object serves requests by either type.
    EXPECT_EQ(std::static_pointer_cast<TestShopItem>(special[0]),
              store.LoadData<TestShopItem>("Data/Shop/car2_rare"));
}

TEST_F(Store, AMissingFolderIsEmptyAndSaysSoOnce) {
    EXPECT_TRUE(store.LoadAllTemplates("Prefabs/Nowhere").empty());
    EXPECT_TRUE(store.LoadAll<TestShopItem>("Prefabs/Nowhere").empty());
    // The template and the data lookup both miss, yet one line is logged, so the two share the
    // memory of missing folders. Callers get an empty list and need no separate error check.
    EXPECT_EQ(capture.CountContaining("no resource folder \"Prefabs/Nowhere\""), 1);
}

// --- text ----------------------------------------------------------------------------------------

TEST_F(Store, TextResourcesTakeAnyExtensionPreferringTxt) {
    // Text comes back as stored, final newline included. A path without an extension finds a file
    // of whatever extension. "Other/notes" exists in two forms and the .txt one wins; naming .json
    // in full, as below, reaches the other.
    EXPECT_EQ(store.LoadText("Other/names"), "[\"Nova\", \"Kai99\"]\n");
    EXPECT_EQ(store.LoadText("Other/notes"), "first line\nsecond line\n");
    EXPECT_EQ(store.LoadText("Other/notes.json"), "ignored\n");

    EXPECT_FALSE(store.LoadText("Other/missing"));
    EXPECT_FALSE(store.LoadText("Other/missing"));
    // No extension was asked for, so the message shows ".*" in its place. The second miss adds no
    // line.
    EXPECT_THAT(capture.Texts(LogLevel::Error),
                ElementsAre(Root + "/Resources/Other/missing.*: no such text resource"));
}

}  // namespace
}  // namespace resources_test
