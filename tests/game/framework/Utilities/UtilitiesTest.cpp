/*
 * Tests the framework's small helpers, mostly by calling static functions on values built inside
 * each test. Failures are checked by the way each helper reports them: the JSON reader logs an
 * error and returns an empty array, while the random pick and the template loader throw. Scene
 * lookups and transform changes run on a bare scene. The template tests need a running engine, so
 * their fixture first writes a template into a folder of its own and then starts the engine on
 * that folder.
 */
#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <set>
#include <string>
#include <vector>

#include "../FrameworkFixtures.h"
#include "GameEngine/Extensions/BoundsExtensions.h"
#include "GameEngine/Extensions/GraphicExtentions.h"
#include "GameEngine/Extensions/IListExtensions.h"
#include "GameEngine/Extensions/SceneObjectExtentions.h"
#include "GameEngine/Extensions/TransformExtensions.h"
#include "GameEngine/Utilities/JsonHelper.h"
#include "GameEngine/Utilities/TypeName.h"
#include "GameEngine/Utilities/Utils.h"
#include "platform/engine.h"
#include "platform/log.h"
#include "platform/scene.h"

namespace framework_test {
namespace {

using namespace GameEngine::Extensions;
using GameEngine::Utilities::JsonHelper;
using GameEngine::Utilities::Utils;

// The mark is removed wherever it stands, not just at the end: "(Clone)Level(Clone)1" loses both
// marks and keeps its last digit. A name without the mark, or an empty one, comes back unchanged.
TEST(Utils, RemoveCloneFromNameDropsEveryOccurrence) {
    struct Case {
        const char *name, *expected;
    };
    for (Case c : {Case{"StartWindow(Clone)", "StartWindow"}, Case{"Car(Clone)(Clone)", "Car"},
                   Case{"(Clone)Level(Clone)1", "Level1"}, Case{"Plain", "Plain"}, Case{"", ""}})
        EXPECT_EQ(Utils::RemoveCloneFromName(c.name), c.expected) << c.name;
}

// FromJson reads only an object with an "Items" array, so a bare array has to pass through FixJson
// first. ToJson writes that same wrapper, so its output can go straight back into FromJson.
TEST(JsonHelper, ABareArrayOfTextReadsBackThroughTheWrapper) {
    std::string fixed = JsonHelper::FixJson(R"(["a","b"])");
    EXPECT_EQ(fixed, R"({"Items":["a","b"]})");
    EXPECT_EQ(JsonHelper::FromJson<std::string>(fixed), (std::vector<std::string>{"a", "b"}));
    EXPECT_EQ(JsonHelper::ToJson(std::vector<int>{1, 2}), R"({"Items":[1,2]})");
    // Only the values read back are compared here, so the layout of the text made with `true` is
    // left open.
    EXPECT_EQ(JsonHelper::FromJson<int>(JsonHelper::ToJson(std::vector<int>{3, 4}, true)),
              (std::vector<int>{3, 4}));
}

TEST(JsonHelper, TextThatIsNotAWrapperGivesAnEmptyArrayAndAnError) {
    // Each text breaks at a later stage: no JSON, no object at the top, no "Items" key, "Items"
    // not an array, one element of the wrong type. In the last one "a" is valid, yet the result
    // must still be empty: no partial array is returned.
    for (const char* text :
         {"not json", R"(["a"])", R"({"Other":[]})", R"({"Items":"a"})", R"({"Items":["a",3]})"}) {
        // A new capture for each text, so the count of one error belongs to that text alone.
        platform::log::Capture capture;
        EXPECT_TRUE(JsonHelper::FromJson<std::string>(text).empty()) << text;
        EXPECT_EQ(capture.Texts(platform::LogLevel::Error).size(), 1u) << text;
    }
}

// Both positions point at the offending character. In the first text `[` is column 11, so the
// number starts at column 12. In the second, the byte \xc3 has offset 12 counted from zero and
// column 13 counted from one; it opens a two-byte UTF-8 sequence, but a quote follows it.
TEST(JsonHelper, TextThatIsNotJsonSaysWhereItBreaks) {
    struct Case {
        std::string text, error;
    } cases[] = {
        {R"({"Items": [1e999]})",
         "[JsonHelper::FromJson] the text is not valid JSON: line 1, column 12: bad JSON: number overflow "
         "parsing '1e999'"},
        {"{\"Items\": [\"\xc3\"]}",
         "[JsonHelper::FromJson] the text is not valid JSON: invalid UTF-8 at byte 12 (line 1, column 13)"},
    };
    for (const Case& c : cases) {
        platform::log::Capture capture;
        EXPECT_TRUE(JsonHelper::FromJson<std::string>(c.text).empty()) << c.text;
        EXPECT_EQ(capture.Texts(platform::LogLevel::Error), std::vector<std::string>{c.error});
    }
}

TEST(TypeName, FullNamesUseDotsAndShortNamesDropTheNamespaces) {
    EXPECT_EQ(GameEngine::Utilities::FullTypeName<GameEngine::Utilities::JsonHelper>(),
              "GameEngine.Utilities.JsonHelper");
    EXPECT_EQ(GameEngine::Utilities::ShortTypeName<GameEngine::Utilities::JsonHelper>(), "JsonHelper");
    // std::string is an alias for a basic_string instance; the expected name is the alias's, not
    // the instance's.
    EXPECT_EQ(GameEngine::Utilities::ShortTypeName<std::string>(), "string");
}

struct Marker : platform::Component {};

TEST(SceneObjectExtentions, HasLooksAtParentsOnlyWhenAsked) {
    platform::Scene scene;
    platform::SceneObject& parent = scene.CreateObject("parent");
    platform::SceneObject& child = scene.CreateObject("child", &parent.GetTransform());
    Marker& marker = parent.AddComponent<Marker>();

    // The marker sits on the parent, so the default search, which stays on the object itself, must
    // miss it.
    EXPECT_FALSE(SceneObjectExtentions::Has<Marker>(child));
    EXPECT_TRUE(SceneObjectExtentions::Has<Marker>(child, true));
    EXPECT_EQ(SceneObjectExtentions::Get<Marker>(child, true), &marker);
    EXPECT_EQ(SceneObjectExtentions::Get<Marker>(parent), &marker);
}

// The child starts at world (11, 2, 3): the parent's x of 10 plus its local position. SetX makes
// that (5, 2, 3) and SetY (5, -1, 3). Had SetX written the local coordinate, the world x would be
// 15.
TEST(TransformExtensions, SetXAndSetYReplaceOneWorldCoordinate) {
    platform::Scene scene;
    platform::SceneObject& parent = scene.CreateObject("parent");
    parent.GetTransform().SetPosition({10, 0, 0});
    platform::SceneObject& child = scene.CreateObject("child", &parent.GetTransform());
    child.GetTransform().SetLocalPosition({1, 2, 3});

    TransformExtensions::SetX(child.GetTransform(), 5);
    TransformExtensions::SetY(child.GetTransform(), -1);
    EXPECT_EQ(child.GetTransform().Position(), (platform::Vector3{5, -1, 3}));
}

TEST(GraphicExtentions, ChangeAlphaKeepsTheColour) {
    // A type local to the test shows that ChangeAlpha needs no common base class, just a `color`
    // member.
    struct Image {
        platform::Color color = platform::Color::White();
    } image;
    // The reference returned is the object passed in, changed in place, not a copy.
    Image& same = GraphicExtentions::ChangeAlpha(image, 0.5f);
    EXPECT_EQ(&same, &image);
    EXPECT_EQ(image.color.r, 1.0f);
    EXPECT_EQ(image.color.g, 1.0f);
    EXPECT_EQ(image.color.b, 1.0f);
    EXPECT_EQ(image.color.a, 0.5f);
}

// The fixed seed repeats the same draws in every run. With 200 draws from three values, missing
// one by chance is practically impossible, so the set comparison shows that both ends of the list
// can be drawn.
TEST(RandomExtensions, DrawWithinTheirRanges) {
    platform::Random random(3);
    const std::vector<int> list{10, 20, 30};
    std::set<int> seen;
    for (int i = 0; i < 200; ++i) seen.insert(IListExtensions::Random(list, random));
    EXPECT_EQ(seen, (std::set<int>{10, 20, 30}));
    EXPECT_THROW(IListExtensions::Random(std::vector<int>{}, random), std::out_of_range);

    // The box is flat in y, so the draw has to cope with a range of zero width and Contains has to
    // count the border as inside.
    const platform::Bounds box{{-1, 0, 5}, {1, 0, 6}};
    for (int i = 0; i < 200; ++i)
        EXPECT_TRUE(box.Contains(BoundsExtensions::RandomInnerPosition(box, random)));
}

// Templates in an assets folder of the test's own.
class ResourceHelpers : public CleanFramework {
protected:
    ResourceHelpers() {
        std::filesystem::create_directories(std::filesystem::path(assets.Path()) /
                                            "Resources/Modules/UIModules/StartWindow");
        // The stream is a temporary, closed at the end of this statement, so the template is
        // complete on disk before the engine starts. The folders must exist by now, because
        // ofstream doesn't create them.
        std::ofstream(std::filesystem::path(assets.Path()) /
                      "Resources/Modules/UIModules/StartWindow/StartWindow.json")
            << R"({"name": "StartWindow", "position": [1, 2, 3]})";
        platform::EngineSettings settings;
        settings.assetsDir = assets.Path();
        engine = std::make_unique<platform::Engine>(settings);
    }
    // Declared before the engine, so it is destroyed after it: the folder outlives the engine that
    // reads from it.
    testsupport::TempDir assets;
    std::unique_ptr<platform::Engine> engine;
};

// The path is relative to the Resources folder and has no .json ending. The copy's name must carry
// no "(Clone)" mark, and with no parent its world position equals the template's.
TEST_F(ResourceHelpers, LoadAndCreateObjectNamesTheCopyAfterTheTemplateAndPlacesItWhereTheTemplateSays) {
    platform::SceneObject& window = Utils::LoadAndCreateObject("Modules/UIModules/StartWindow/StartWindow");
    EXPECT_EQ(window.Name(), "StartWindow");
    EXPECT_EQ(window.GetTransform().Parent(), nullptr);
    EXPECT_EQ(window.GetTransform().Position(), (platform::Vector3{1, 2, 3}));
}

TEST_F(ResourceHelpers, LoadAndCreateObjectOfAMissingTemplateRaisesTheNullReferenceError) {
    // Caught by hand because the message is compared as well as the type. An exception of another
    // type passes this handler and fails the test.
    try {
        Utils::LoadAndCreateObject("Prefabs/UI/Nowhere");
        FAIL() << "no error";
    } catch (const platform::MissingObjectError& e) {
        EXPECT_STREQ(e.what(),
                     "[Utils::LoadAndCreateGameObject] Can't load prefab by 'Prefabs/UI/Nowhere' path");
    }
}

}  // namespace
}  // namespace framework_test
