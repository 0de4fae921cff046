// The game's UI manager opening the shop: the shop stands outside every layer and the Foreground layer
// is out of view and out of input until the shop is hidden.
#include <gtest/gtest.h>

#include "../GameEngine/UI/UIFixture.h"
#include "GameEngine/UI/UILayer.h"
#include "UI/Windows/ShopWindow.h"

namespace ui_test {
namespace {

TEST_F(UITest, TheShopHidesTheForegroundUntilItIsHidden) {
    Frames(10);  // Idle
    platform::SceneObject* foreground = Scene().Find("Foreground");
    ASSERT_NE(foreground, nullptr);

    UI().OpenShop();
    auto* shop = Scene().FindObjectOfType<UI::Windows::ShopWindow>();
    ASSERT_NE(shop, nullptr);
    EXPECT_EQ(shop->GetTransform().Parent(), nullptr) << "at the top level, outside every layer";
    EXPECT_FALSE(foreground->ActiveSelf());
    Frames(2);
    EXPECT_FALSE(foreground->ActiveSelf());
    EXPECT_EQ(log.Count("[ShopWindow] paginator is not set in the template; it is skipped"), 1)
        << "a template without its fields is logged, once per field";
    EXPECT_EQ(log.Count("[ShopWindow::SelectFirstElement] the shop has no car to select"), 1);

    shop->Hide();
    EXPECT_TRUE(foreground->ActiveSelf());
    Frames(1);
    EXPECT_EQ(Scene().FindObjectOfType<UI::Windows::ShopWindow>(), nullptr)
        << "a hidden shop leaves the scene";

    UI().OpenShop();  // and opens again
    EXPECT_FALSE(foreground->ActiveSelf());
}

}  // namespace
}  // namespace ui_test
