/*
 * Checks that SetX and SetY write world coordinates and keep the other axes, for an object under a
 * moved parent.
 */
#include <gtest/gtest.h>

#include "GameEngine/Extensions/TransformExtensions.h"
#include "platform/scene.h"

namespace {

using GameEngine::Extensions::TransformExtensions;

TEST(TransformExtensions, SetXAndSetYReplaceOneWorldCoordinate) {
    platform::Scene scene;
    platform::SceneObject& parent = scene.CreateObject("parent");
    parent.GetTransform().SetPosition({10, 0, 0});
    platform::SceneObject& child = scene.CreateObject("child", &parent.GetTransform());
    // The world position is now (11, 2, 3). A setter that wrote local values would turn x into 15
    // instead of 5.
    child.GetTransform().SetLocalPosition({1, 2, 3});

    TransformExtensions::SetX(child.GetTransform(), 5);
    TransformExtensions::SetY(child.GetTransform(), -1);
    EXPECT_EQ(child.GetTransform().Position(), (platform::Vector3{5, -1, 3}));
}

}  // namespace
