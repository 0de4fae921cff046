// Building copies of templates: references, nested templates, naming, poses, activation and OnCreated.
#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include "platform/log.h"
#include "platform/resources.h"
#include "test_types.h"

namespace resources_test {
namespace {

using namespace platform;
using ::testing::ElementsAre;

// Loads templates from the test data, builds them into a scene and compares the objects that
// result, mostly through the fields of TestProbe, which hold references and record when OnCreated
// ran. Each test gets its own store and empty scene, takes a TemplateRef from the store, hands it
// to Instantiate or BuildScene, and then finds children by path with Find or ProbeAt. Many tests
// share Prefabs/Probe, so an edit to that file has to agree with the names, numbers and entry
// positions expected throughout. The scene is declared after the store and is therefore destroyed
// first.
class Instantiation : public ::testing::Test {
protected:
    // An empty path means the root itself; any other is looked up below it. The checks are EXPECT
    // because gtest's ASSERT macros need a function that returns void, and this one returns a
    // reference. The path must therefore name an object that carries a TestProbe.
    TestProbe& ProbeAt(SceneObject& root, std::string_view path) {
        Transform* t = path.empty() ? &root.GetTransform() : root.GetTransform().Find(path);
        EXPECT_NE(t, nullptr) << path;
        auto* probe = t ? t->Object().GetComponent<TestProbe>() : nullptr;
        EXPECT_NE(probe, nullptr) << path;
        return *probe;
    }

    ResourceStore store{std::string(HOLDRACE_TEST_DATA) + "/templates", TestTypes()};
    Scene scene;
};

// Both copies contain objects with the same names, so comparing names would prove nothing. The
// expected values are addresses looked up under the second root, and a reference bound to the
// first copy would differ.
TEST_F(Instantiation, ReferencesPointIntoTheirOwnCopy) {
    TemplateRef probeTemplate = store.LoadTemplate("Prefabs/Probe");
    ASSERT_TRUE(probeTemplate);
    Instantiate(probeTemplate, scene);  // a first copy, so a second one cannot borrow its objects
    SceneObject& root = Instantiate(probeTemplate, scene);
    Transform& rt = root.GetTransform();
    TestProbe& probe = ProbeAt(root, "");
    SceneObject& player = rt.Find("Spawns/Player")->Object();
    SceneObject& buddy = rt.Find("Buddy")->Object();

    EXPECT_EQ(probe.target, &player);
    EXPECT_EQ(probe.anchor, rt.Find("Spawns"));
    EXPECT_EQ(probe.held.Get(), &root);
    EXPECT_EQ(probe.buddy.Get(), buddy.GetComponent<TestProbe>());
    EXPECT_EQ(probe.marker, buddy.GetComponent<TestMarker>());
    // The list keeps the order of its entries, and its last one is the root's own transform.
    EXPECT_THAT(probe.points, ElementsAre(&player.GetTransform(), rt.Find("Spawns/Rival"), &rt));
}

// Unlike references to objects, links to assets are not copied along with the template. Loading
// the same path again gives the very instance the field points to, so equal pointers are required,
// not just equal contents.
TEST_F(Instantiation, AssetFieldsShareTheStoresInstances) {
    SceneObject& root = Instantiate(store.LoadTemplate("Prefabs/Probe"), scene);
    TestProbe& probe = ProbeAt(root, "");
    EXPECT_EQ(probe.part, store.LoadTemplate("Prefabs/Gadget"));
    EXPECT_EQ(probe.item, store.LoadData<TestShopItem>("Data/Shop/car1"));
    // Two nulls would pass the comparison above; this proves the data was found and guards the
    // dereference below.
    ASSERT_NE(probe.item, nullptr);
    EXPECT_EQ(probe.item->name, "Pickup");
}

// G1 and G2 both have a child named Tip, so a reference resolved against the whole tree could land
// in the wrong one. Each nested probe must reach the Tip of its own copy. An override changes only
// what it names: G2 gets 42 for count but keeps its nested position.
TEST_F(Instantiation, NestedTemplatesResolveTheirOwnReferencesAndTakeOverrides) {
    SceneObject& root = Instantiate(store.LoadTemplate("Prefabs/Probe"), scene);
    Transform& rt = root.GetTransform();
    SceneObject& g1 = rt.Find("G1")->Object();
    SceneObject& g2 = rt.Find("G2")->Object();
    TestProbe& p1 = ProbeAt(root, "G1");
    TestProbe& p2 = ProbeAt(root, "G2");

    EXPECT_EQ(p1.target, &rt.Find("G1/Tip")->Object());
    EXPECT_EQ(p2.target, &rt.Find("G2/Tip")->Object());
    EXPECT_EQ(p1.count, 1);
    EXPECT_EQ(p2.count, 42);  // the outer file's value wins
    EXPECT_EQ(g2.GetComponents<TestProbe>().size(), 1u) << "an override must not add a second component";
    EXPECT_EQ(g1.Layer(), 10);
    EXPECT_EQ(g1.Tag(), "Obstacle");
    EXPECT_EQ(g1.GetTransform().LocalPosition(), Vector3(10, 0, 0));
    EXPECT_EQ(g2.GetTransform().LocalPosition(), Vector3(0, 0, 7)) << "no override keeps the nested pose";
    EXPECT_FALSE(g2.ActiveSelf());

    // References may also point into nested copies from outside: Looker takes its target from G1
    // and its marker from G2, so the nested objects must exist by the time its fields are
    // resolved.
    TestProbe& looker = ProbeAt(root, "Looker");
    EXPECT_EQ(looker.target, &rt.Find("G1/Tip")->Object());
    EXPECT_EQ(looker.marker, rt.Find("G2/Tip")->Object().GetComponent<TestMarker>());
}

// The template's pose is applied relative to the parent. With the holder at x = 100 and a template
// position of (1, 2, 3), the local position stays (1, 2, 3) and the world position becomes (101,
// 2, 3).
TEST_F(Instantiation, RootIsNamedCloneAndStandsAtTheTemplatesPose) {
    SceneObject& holder = scene.CreateObject("Holder");
    holder.GetTransform().SetLocalPosition({100, 0, 0});
    SceneObject& root = Instantiate(store.LoadTemplate("Prefabs/Probe"), scene, &holder.GetTransform());

    EXPECT_EQ(root.Name(), "Probe(Clone)");
    EXPECT_EQ(root.GetTransform().Find("G1")->Object().Name(), "G1") << "only the copy's root is renamed";
    EXPECT_EQ(root.GetTransform().Parent(), &holder.GetTransform());
    EXPECT_EQ(root.GetTransform().LocalPosition(), Vector3(1, 2, 3));
    EXPECT_EQ(root.GetTransform().Position(), Vector3(101, 2, 3));
    // Compared by angle with a small tolerance, since rotations built from Euler angles carry
    // float rounding.
    EXPECT_LT(Quaternion::Angle(root.GetTransform().LocalRotation(), Quaternion::Euler(0, 90, 0)), 0.01f);
    EXPECT_EQ(root.GetTransform().LocalScale(), Vector3(2, 2, 2));
}

// Building has to take two passes: set the fields of the whole copy, then call OnCreated. Going
// object by object could still satisfy the checks on the probe's own count, but its OnCreated
// might then read the buddy's count before 11 was stored.
TEST_F(Instantiation, OnCreatedRunsOnceAfterEveryFieldOfTheCopyIsSet) {
    SceneObject& root = Instantiate(store.LoadTemplate("Prefabs/Probe"), scene);
    TestProbe& probe = ProbeAt(root, "");
    EXPECT_EQ(probe.createdCalls, 1);
    EXPECT_EQ(probe.countAtCreate, 3);
    EXPECT_EQ(probe.buddyCountAtCreate, 11) << "the buddy's fields must be set before any OnCreated";
}

// An inactive object gets its field values at build time, but its OnCreated waits for activation.
TEST_F(Instantiation, InactiveObjectsBuildInactiveAndAreCreatedOnFirstActivation) {
    SceneObject& root = Instantiate(store.LoadTemplate("Prefabs/Probe"), scene);
    SceneObject& sleeper = root.GetTransform().Find("Sleeper")->Object();
    TestProbe& probe = ProbeAt(root, "Sleeper");
    EXPECT_FALSE(sleeper.ActiveSelf());
    EXPECT_EQ(probe.createdCalls, 0);

    // Activation calls OnCreated at once: the count is checked right after, with no scene update
    // in between.
    sleeper.SetActive(true);
    EXPECT_EQ(probe.createdCalls, 1);
    EXPECT_EQ(probe.countAtCreate, 5);
    EXPECT_EQ(ProbeAt(root, "G2").createdCalls, 0) << "a nested copy switched off stays uncreated";
}

// A TestRacer entry may set topSpeed, a field of its base type, next to its own lane. The abstract
// entry is reported and left out without spoiling the rest of the object.
TEST_F(Instantiation, BaseFieldsAreInheritedAndAbstractTypesRefused) {
    // Starts before the parse so that errors are caught whether parsing or building logs them.
    log::Capture capture;
    TemplateRef t = store.ParseTemplate(
        R"({"name": "R", "components": [{"type": "TestRacer", "topSpeed": 80, "lane": 2, "spawn": {"ref": "."}},
                                        {"type": "TestBaseAgent"}]})",
        "racer.json");
    SceneObject& root = Instantiate(t, scene);
    auto* racer = root.GetComponent<TestRacer>();
    ASSERT_NE(racer, nullptr);
    EXPECT_EQ(racer->topSpeed, 80);
    EXPECT_EQ(racer->lane, 2);
    EXPECT_EQ(racer->spawn, &root.GetTransform());
    // The racer alone: the refused entry left nothing behind, and the transform is not counted in
    // this list.
    EXPECT_EQ(root.Components().size(), 1u);
    EXPECT_THAT(
        capture.Texts(LogLevel::Error),
        ElementsAre(
            "racer.json: /components/1/type: TestBaseAgent is abstract; name one of its concrete types"));
}

// A prototype gives access to a component's values without a scene. It is made once per template
// and handed out again, so callers share it.
TEST_F(Instantiation, PrototypesReadTemplateValuesWithoutBuilding) {
    std::vector<int> indices;
    // The type argument filters by the root's component: Deco lies in the same folder but has no
    // TestLevel, and so must not turn up here.
    for (const TemplateRef& level : store.LoadAllTemplates<TestLevel>("Prefabs/Levels")) {
        const TestLevel* prototype = level.Prototype<TestLevel>();
        ASSERT_NE(prototype, nullptr) << level.Path();
        EXPECT_EQ(prototype, level.Prototype<TestLevel>()) << "one prototype per template";
        indices.push_back(prototype->index);
    }
    // The order checked is that in which the store returns the templates; it does not follow the
    // index values.
    EXPECT_THAT(indices, ElementsAre(5, 10, 2));

    const TestLevel* two = store.LoadTemplate("Prefabs/Levels/L2").Prototype<TestLevel>();
    EXPECT_EQ(two->enemyCount, 3);
    // The list still has its one entry, but null, because there are no built objects to point to.
    EXPECT_THAT(two->spawnPoints, ElementsAre(nullptr)) << "references stay empty in a prototype";
    EXPECT_EQ(store.LoadTemplate("Prefabs/Levels/Deco").Prototype<TestLevel>(), nullptr);
    // Neither loading nor reading prototypes may put an object into the scene.
    EXPECT_EQ(scene.ObjectCount(), 0u);
}

// A site is the full file path, a colon and the JSON path of the component's entry; Where adds the
// field name to it. That lets a message about a built object lead back to the text that declared
// it.
TEST_F(Instantiation, ComponentsKnowTheFileAndEntryThatDeclaredThem) {
    const std::string prefabs = std::string(HOLDRACE_TEST_DATA) + "/templates/Resources/Prefabs/";
    SceneObject& root = Instantiate(store.LoadTemplate("Prefabs/Probe"), scene);
    // Indices count from 0, so "/children/1/components/1" is the second component entry of the
    // second child.
    struct Case {
        std::string_view object;
        std::string site;
    } cases[] = {
        {"", prefabs + "Probe.json: /components/0"},
        {"Buddy", prefabs + "Probe.json: /children/1/components/1"},
        {"G1", prefabs + "Gadget.json: /components/0"},  // declared by the nested file
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.object);
        TestProbe& probe = ProbeAt(root, c.object);
        EXPECT_EQ(probe.ContentSite(), c.site);
        EXPECT_EQ(probe.Where("count"), c.site + "/count");
    }
    EXPECT_EQ(store.LoadTemplate("Prefabs/Probe").Prototype<TestProbe>()->Where("count"),
              prefabs + "Probe.json: /components/0/count");

    // A component added in code has no file behind it, so Where falls back to the quoted object
    // name.
    TestProbe& made = scene.CreateObject("Made").AddComponent<TestProbe>();
    EXPECT_EQ(made.ContentSite(), "");
    EXPECT_EQ(made.Where("count"), "'Made' count");
}

// A scene may have several roots. They come back in a fixed order and keep their names, without
// the "(Clone)" added by Instantiate.
TEST_F(Instantiation, ScenesBuildEveryRootWithoutRenaming) {
    TemplateRef main = store.LoadScene("Scenes/Main");
    ASSERT_TRUE(main.IsScene());
    std::vector<SceneObject*> roots = BuildScene(main, scene);
    ASSERT_EQ(roots.size(), 2u);
    EXPECT_EQ(roots[0]->Name(), "Manager");
    EXPECT_EQ(roots[1]->Name(), "World");
    // The target lies under the other root, so references are resolved across the scene and only
    // after all its roots exist.
    EXPECT_EQ(roots[0]->GetComponent<TestProbe>()->target,
              &roots[1]->GetTransform().Find("Ground")->Object());
    // Instantiate returns a single root, so it refuses a scene template.
    EXPECT_THROW(Instantiate(main, scene), std::invalid_argument);
}

// An empty TemplateRef is handled in two ways: Instantiate has to return a reference and so
// throws, while BuildScene can return an empty list. The object counts at the end show that each
// refusal came before anything was left in either scene.
TEST_F(Instantiation, MisuseThrowsAndBuildsNothing) {
    EXPECT_THROW(Instantiate(TemplateRef{}, scene), MissingObjectError);
    EXPECT_TRUE(BuildScene(TemplateRef{}, scene).empty());
    // A parent must belong to the scene being built into; this one lives in another.
    Scene other;
    SceneObject& foreign = other.CreateObject("Foreign");
    EXPECT_THROW(Instantiate(store.LoadTemplate("Prefabs/Gadget"), scene, &foreign.GetTransform()),
                 std::invalid_argument);
    EXPECT_EQ(scene.ObjectCount(), 0u);
    EXPECT_EQ(other.ObjectCount(), 1u);
}

// A link to an asset is not nesting. SelfCar may name itself in a field, and the copy then points
// at the one shared template without a further copy being built.
TEST_F(Instantiation, TemplatesMayLinkToThemselves) {
    TemplateRef car = store.LoadTemplate("Prefabs/SelfCar");
    SceneObject& copy = Instantiate(car, scene);
    EXPECT_EQ(copy.GetComponent<TestProbe>()->part, car);
}

// Loop/A contains B, whose first child names Loop/A again. Following that would never end, so the
// child that closes the loop is dropped and reported in B's file, while its sibling "Stays" is
// still built.
TEST_F(Instantiation, ATemplateThatNestsItselfLosesOnlyThatChild) {
    log::Capture capture;
    SceneObject& a = Instantiate(store.LoadTemplate("Loop/A"), scene);
    Transform* b = a.GetTransform().Find("B");
    ASSERT_NE(b, nullptr);
    EXPECT_EQ(b->ChildCount(), 1);
    EXPECT_NE(b->Find("Stays"), nullptr);
    std::string file = std::string(HOLDRACE_TEST_DATA) + "/templates/Resources/Loop/B.json";
    EXPECT_THAT(
        capture.Texts(LogLevel::Error),
        ElementsAre(file +
                    ": /children/0/template: template \"Loop/A\" contains itself; the child is left out"));
}

}  // namespace
}  // namespace resources_test
