/*
 * Checks how the roots of the UI layers come into being. Elements are created through the
 * fixture's factory, and the outcome is read from the scene's roots, the element's parent and the
 * captured log. A layer may exist from the start, be made by the first request for it, or have no
 * template, in which case creation fails with a logged error.
 */
#include <gtest/gtest.h>

#include "GameEngine/Gameplay/BaseInitManager.h"
#include "UIFixture.h"

namespace ui_test {
namespace {

TEST_F(UITest, AtStartExactlyOneLayerRootExistsTheForegroundOne) {
    EXPECT_EQ(RootsNamed("Foreground"), 1);
    EXPECT_EQ(RootsNamed("Background"), 0);
}

TEST_F(UITest, TheBackgroundLayerIsCreatedWhenFirstAskedForAndFoundByNameAfterwards) {
    auto* first = Factory().Create<ProbeElement>(UILayer::Background, UIIndex::End);
    ASSERT_NE(first, nullptr);
    platform::Transform* layer = first->GetTransform().Parent();
    ASSERT_NE(layer, nullptr);
    EXPECT_EQ(layer->Object().Name(), "Background");

    auto* second = Factory().Create<ProbeElement>(UILayer::Background, UIIndex::End);
    ASSERT_NE(second, nullptr);
    // The same parent transform, not just an equal name, proves that the second request reused the
    // root.
    EXPECT_EQ(second->GetTransform().Parent(), layer);
    EXPECT_EQ(RootsNamed("Background"), 1);
    EXPECT_EQ(log.CountContaining("UILayersController"), 0);
}

TEST_F(UITest, ALayerListedTwiceKeepsItsFirstRoot) {
    // Built directly with a duplicate entry: the repeat is logged and skipped, so one root
    // remains.
    GameEngine::UI::Controllers::UILayersController twice({UILayer::Background, UILayer::Background});
    EXPECT_EQ(log.Count("[UILayersController] The layer Background is already have"), 1);
    EXPECT_EQ(RootsNamed("Background"), 1);
}

// Content without any UI templates: the missing layer is an error naming its resource path, and the
// game starts all the same.
class UIWithoutTemplates : public UITest {
protected:
    UIWithoutTemplates() : UITest("rules") {}
};

TEST_F(UIWithoutTemplates, AMissingLayerTemplateIsNamedAndStartUpGoesOn) {
    EXPECT_EQ(log.CountContaining("Can't load prefab by 'Prefabs/UI/Foreground' path"), 1);
    EXPECT_TRUE(GameEngine::Gameplay::BaseInitManager::IsInited());
    // With no root to put the element under, the factory returns null instead of throwing.
    EXPECT_EQ(Factory().Create<ProbeElement>(UILayer::Foreground, UIIndex::End), nullptr);
    EXPECT_EQ(log.Count("[UILayersController::GetLayer] There is no Foreground layer "), 1);
}

}  // namespace
}  // namespace ui_test
