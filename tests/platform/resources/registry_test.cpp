// The type registry: explicit registration, registration mistakes, and who keeps a registry alive.
#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <memory>
#include <string>

#include "platform/log.h"
#include "platform/registry.h"
#include "platform/resources.h"
#include "test_types.h"

namespace resources_test {
namespace {

using namespace platform;
using ::testing::ElementsAre;

// Fills type registries by hand or through TestTypes, gives them to stores over the test data, and
// checks what lookups, parsed templates and the error log then show. A registry is shared: a store
// takes a share of it, and so do the templates loaded from that store. Registration mistakes are
// collected in the registry and logged when a store is created with it. Tests that count log
// messages open their capture before creating the store.
const std::string Root = std::string(HOLDRACE_TEST_DATA) + "/templates";

// A second component type that tries to take a name already in use.
struct OtherMarker : Component {};

// A clash of either the name or the C++ type rejects the whole registration, so OtherMarker and
// "Marker2" both remain unknown. Each rejected call adds one entry to Problems, in call order.
TEST(TypeRegistry, ANameOrTypeRegisteredTwiceKeepsTheFirstAndEveryStoreReportsIt) {
    auto types = std::make_shared<TypeRegistry>();
    types->RegisterComponent<TestMarker>("Marker");
    types->RegisterComponent<OtherMarker>("Marker");  // the name again
    types->RegisterComponent<TestMarker>("Marker2");  // the C++ type again
    types->RegisterEnum<TestMode>("TestMode").Value("Calm", TestMode::Calm);
    types->RegisterEnum<TestMode>("TestMode").Value("Wild", TestMode::Wild);  // goes nowhere

    EXPECT_EQ(types->Find("Marker"), types->Find<TestMarker>());
    EXPECT_EQ(types->Find<OtherMarker>(), nullptr);
    EXPECT_EQ(types->Find("Marker2"), nullptr);
    // Wild was given to the rejected second registration, so Calm is the only name left.
    EXPECT_THAT(types->EnumNames(typeid(TestMode)),
                ElementsAre(std::pair<std::string, long long>("Calm", 0)));
    ASSERT_EQ(types->Problems().size(), 3u);
    EXPECT_EQ(types->Problems()[0],
              "[Registry] type name \"Marker\" (or its C++ type) is registered twice; the first "
              "registration stays");
    EXPECT_EQ(types->Problems()[1],
              "[Registry] type name \"Marker2\" (or its C++ type) is registered twice; the first "
              "registration stays");
    EXPECT_EQ(types->Problems()[2],
              "[Registry] enum \"TestMode\" is registered twice; the first registration stays");

    for (int store = 0; store < 2; ++store) {  // each store created with it says so once
        log::Capture capture;
        ResourceStore s{Root, types};
        // Compares the entire error log, so the store must report all three problems in order and
        // nothing else.
        EXPECT_EQ(capture.Texts(LogLevel::Error), types->Problems());
    }
}

// Registries share no global state: the same JSON yields a TestProbe in one store and an unknown
// type in the other.
TEST(TypeRegistry, EachRegistryKnowsOnlyWhatWasRegisteredInIt) {
    log::Capture capture;
    auto withProbe = TestTypes();
    auto platformOnly = std::make_shared<TypeRegistry>();
    // Adds the platform's own component types, such as BoxCollider, but none of the test types.
    RegisterTypes(*platformOnly);
    EXPECT_NE(withProbe->Find("TestProbe"), nullptr);
    EXPECT_EQ(platformOnly->Find("TestProbe"), nullptr);
    EXPECT_NE(platformOnly->Find("BoxCollider"), nullptr);
    EXPECT_TRUE(platformOnly->NameOf(typeid(TestMode)).empty());

    ResourceStore known{Root, withProbe};
    ResourceStore unknown{Root, platformOnly};
    const std::string probe = R"({"name": "P", "components": [{"type": "TestProbe", "count": 3}]})";
    EXPECT_TRUE(known.ParseTemplate(probe, "probe.json").RootHas<TestProbe>());
    // Must come before the other store parses the text, since both log into the same capture.
    EXPECT_EQ(capture.CountContaining("unknown component type"), 0);
    EXPECT_FALSE(unknown.ParseTemplate(probe, "probe.json").RootHas<TestProbe>());
    EXPECT_EQ(capture.Count("probe.json: /components/0/type: unknown component type \"TestProbe\""), 1);
}

// The base is named before it is registered, so its fields can be looked up only later, when they
// are asked for. Registration order therefore does not matter.
TEST(TypeRegistry, BaseFieldsAreFoundWhicheverTypeIsRegisteredFirst) {
    auto types = std::make_shared<TypeRegistry>();
    types->RegisterComponent<TestRacer>("TestRacer")
        .Base<TestBaseAgent>()  // not registered yet
        .Field("lane", &TestRacer::lane);
    types->RegisterComponent<TestBaseAgent>("TestBaseAgent").Field("topSpeed", &TestBaseAgent::topSpeed);
    // The type's own fields come first, then those of its base.
    EXPECT_THAT(types->Find<TestRacer>()->FieldNames(), ElementsAre("lane", "topSpeed"));

    log::Capture capture;
    ResourceStore store{Root, types};
    TemplateRef t = store.ParseTemplate(
        R"({"name": "R", "components": [{"type": "TestRacer", "lane": 2, "topSpeed": 80}]})", "racer.json");
    Scene scene;
    auto* racer = Instantiate(t, scene).GetComponent<TestRacer>();
    ASSERT_NE(racer, nullptr);
    EXPECT_EQ(racer->lane, 2);
    EXPECT_EQ(racer->topSpeed, 80);
    EXPECT_TRUE(capture.Texts(LogLevel::Error).empty());
}

// Watches the registry through a weak_ptr, which does not keep it alive. Once the inner block
// ends, the store and the local share are gone and `probe` is the only holder left.
TEST(TypeRegistry, ATemplateKeepsItsRegistryAliveAfterTheStoreGoes) {
    std::weak_ptr<const TypeRegistry> watch;
    TemplateRef probe;
    {
        auto types = TestTypes();
        watch = types;
        // Moved, so the test keeps no share of its own beside the store's.
        ResourceStore store{Root, std::move(types)};
        probe = store.LoadTemplate("Prefabs/Probe");
        ASSERT_TRUE(probe);
    }
    // Fatal on failure, because the lines below read component types that the registry owns.
    ASSERT_FALSE(watch.expired()) << "the template's component types live in the registry";
    ASSERT_FALSE(probe.RootComponentTypes().empty());
    EXPECT_EQ(probe.RootComponentTypes().front()->Name(), "TestProbe");
    {
        Scene scene;  // a copy may hold links to other templates of the same registry
        EXPECT_NE(Instantiate(probe, scene).GetComponent<TestProbe>(), nullptr);
    }
    // Drops the last share, which must free the registry at once; the scene above has to be gone
    // by then.
    probe = TemplateRef{};
    EXPECT_TRUE(watch.expired()) << "nothing else holds the registry";
}

// A null registry is refused on construction, before any template could be parsed without types.
TEST(TypeRegistry, AStoreNeedsARegistry) {
    EXPECT_THROW(ResourceStore(Root, nullptr), std::invalid_argument);
}

}  // namespace
}  // namespace resources_test
