/*
 * Checks the helpers that clean up copied object names and create scene objects from templates.
 * The loading tests write a template into a temporary assets folder, start an engine on it and
 * register its scene, then load by path and inspect the new object or the error.
 */
#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <memory>

#include "GameEngine/Utilities/Utils.h"
#include "framework_fixture.h"
#include "platform/engine.h"
#include "platform/scene.h"

namespace framework_test {
namespace {

using GameEngine::Utilities::Utils;

TEST(Utils, RemoveCloneFromNameDropsEveryOccurrence) {
    struct Case {
        const char *name, *expected;
    };
    // The suffix is removed wherever it stands, not just at the end: "(Clone)Level(Clone)1" loses
    // both and becomes "Level1". Names without it, the empty one included, come back unchanged.
    for (Case c : {Case{"StartWindow(Clone)", "StartWindow"}, Case{"Car(Clone)(Clone)", "Car"},
                   Case{"(Clone)Level(Clone)1", "Level1"}, Case{"Plain", "Plain"}, Case{"", ""}})
        EXPECT_EQ(Utils::RemoveCloneFromName(c.name), c.expected) << c.name;
}

// Templates in an assets folder of the test's own.
class ResourceHelpers : public CleanFramework {
protected:
    ResourceHelpers() {
        // Template paths are relative to Resources and leave out the extension, so this file is
        // later loaded as "Modules/UIModules/StartWindow/StartWindow".
        std::filesystem::create_directories(std::filesystem::path(assets.Path()) /
                                            "Resources/Modules/UIModules/StartWindow");
        std::ofstream(std::filesystem::path(assets.Path()) /
                      "Resources/Modules/UIModules/StartWindow/StartWindow.json")
            << R"({"name": "StartWindow", "position": [1, 2, 3]})";
        platform::EngineSettings settings;
        settings.assetsDir = assets.Path();
        engine = std::make_unique<platform::Engine>(settings);
        // The helper takes no scene argument, so the engine's scene has to be registered before a
        // test calls it.
        GameEngine::Infrastracture::Singletons::SingletonManager::SetScene(&engine->GetScene());
    }
    // Declared before the engine so that it is destroyed after it: the folder outlives the engine
    // that reads from it.
    testsupport::TempDir assets;
    std::unique_ptr<platform::Engine> engine;
};

TEST_F(ResourceHelpers, LoadAndCreateObjectNamesTheCopyAfterTheTemplateAndPlacesItWhereTheTemplateSays) {
    platform::SceneObject& window = Utils::LoadAndCreateObject("Modules/UIModules/StartWindow/StartWindow");
    EXPECT_EQ(window.Name(), "StartWindow");
    // No parent means the object is a root, so the position checked next is the template's own,
    // with no offset added.
    EXPECT_EQ(window.GetTransform().Parent(), nullptr);
    EXPECT_EQ(window.GetTransform().Position(), (platform::Vector3{1, 2, 3}));
}

TEST_F(ResourceHelpers, LoadAndCreateObjectOfAMissingTemplateRaisesTheNullReferenceError) {
    // Caught by hand because the message is checked as well as the type: it has to name the path
    // that failed to load.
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
