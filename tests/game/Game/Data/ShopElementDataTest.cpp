// The shipped car catalogue as the shop shows it: the shop's silhouette of a car the player does not own
// blackens the meshes of the model's root and of its direct children only, so every car template keeps
// the parts that make its shape there and a detail of its own colours one level deeper.
#include <gtest/gtest.h>

#include <algorithm>
#include <set>
#include <string>
#include <vector>

#include "Game/Data/ShopElementData.h"
#include "game_types.h"
#include "platform/engine.h"
#include "platform/render.h"
#include "platform/resources.h"

namespace {

/// Counts the meshes of `t` and its descendants by depth below `t` (0 = `t` itself) and names those at
/// depth 1.
void CountMeshes(const platform::Transform& t, int depth, std::vector<int>& perDepth,
                 std::set<std::string>& firstLevel) {
    if (t.Object().GetComponent<platform::MeshRenderer>()) {
        if (perDepth.size() <= static_cast<size_t>(depth))
            perDepth.resize(static_cast<size_t>(depth) + 1);
        ++perDepth[static_cast<size_t>(depth)];
        if (depth == 1)
            firstLevel.insert(t.Object().Name());
    }
    for (const platform::Transform* child : t.Children())
        CountMeshes(*child, depth + 1, perDepth, firstLevel);
}

TEST(ShopCatalogue, EveryCarHasItsShapeRightUnderTheRootAndAColouredDetailOneLevelDeeper) {
    platform::EngineSettings settings;
    settings.assetsDir = HOLDRACE_TEST_ASSETS;
    settings.types = gametest::GameTypes();
    platform::Engine engine(settings);
    const auto cars = engine.Resources().LoadAll<Game::Data::ShopElementData>("Data/ShopData");
    ASSERT_EQ(cars.size(), 10u);
    for (const auto& car : cars) {
        ASSERT_TRUE(car->carTemplate) << car->name;
        platform::SceneObject& model = platform::Instantiate(car->carTemplate, engine.GetScene());
        std::vector<int> perDepth;
        std::set<std::string> firstLevel;
        CountMeshes(model.GetTransform(), 0, perDepth, firstLevel);
        perDepth.resize(std::max<size_t>(perDepth.size(), 3));
        EXPECT_GE(perDepth[1], 5) << car->name << ": the body and the wheels are the root's own children";
        for (const char* wheel : {"WheelFL", "WheelFR", "WheelRL", "WheelRR"})
            EXPECT_EQ(firstLevel.count(wheel), 1u) << car->name << " " << wheel;
        EXPECT_GE(perDepth[2], 1) << car->name << ": a detail keeps its colours on the silhouette";
        EXPECT_EQ(perDepth.size(), 3u) << car->name << ": nothing deeper than the details";
    }
}

}  // namespace
