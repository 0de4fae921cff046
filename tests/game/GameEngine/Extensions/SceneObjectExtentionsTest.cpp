/*
 * Checks component lookup on an object itself and, on request, on its parents.
 */
#include <gtest/gtest.h>

#include "GameEngine/Extensions/SceneObjectExtentions.h"
#include "platform/scene.h"

namespace {

using GameEngine::Extensions::SceneObjectExtentions;

struct Marker : platform::Component {};

TEST(SceneObjectExtentions, HasLooksAtParentsOnlyWhenAsked) {
    platform::Scene scene;
    platform::SceneObject& parent = scene.CreateObject("parent");
    platform::SceneObject& child = scene.CreateObject("child", &parent.GetTransform());
    // Only the parent carries the marker, so the child's answers differ solely through the second
    // argument, which leaves parents out by default.
    Marker& marker = parent.AddComponent<Marker>();

    EXPECT_FALSE(SceneObjectExtentions::Has<Marker>(child));
    EXPECT_TRUE(SceneObjectExtentions::Has<Marker>(child, true));
    EXPECT_EQ(SceneObjectExtentions::Get<Marker>(child, true), &marker);
    EXPECT_EQ(SceneObjectExtentions::Get<Marker>(parent), &marker);
}

}  // namespace
