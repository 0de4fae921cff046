// The table element of one car: the silhouette of a car the player does not own covers the meshes of the
// model's root and its direct children, deeper meshes keep their own materials, an owned car keeps
// them all; a press on a car not owned changes nothing.
#include <gtest/gtest.h>

#include <functional>
#include <string>
#include <vector>

#include "ShopFixture.h"

namespace screens_test {
namespace {

using UI::Windows::ShopTableElement;

bool IsSilhouette(const platform::Material& m) {
    return m.color == platform::Color::Black() && m.unlit;
}

/// Walks a model and the template copy it was made from side by side, calling `check` with each mesh,
/// the same mesh of the copy and its depth below the root.
void Compare(
    const platform::Transform& model, const platform::Transform& original, int depth,
    const std::function<void(const platform::MeshRenderer&, const platform::MeshRenderer&, int)>& check) {
    const auto* mesh = model.Object().GetComponent<platform::MeshRenderer>();
    const auto* same = original.Object().GetComponent<platform::MeshRenderer>();
    ASSERT_EQ(mesh != nullptr, same != nullptr) << model.Object().Name();
    if (mesh)
        check(*mesh, *same, depth);
    ASSERT_EQ(model.ChildCount(), original.ChildCount()) << model.Object().Name();
    for (int i = 0; i < model.ChildCount(); ++i)
        Compare(*model.GetChild(i), *original.GetChild(i), depth + 1, check);
}

TEST_F(Shop, ACarNotOwnedIsBlackOneLevelDeepAndAnOwnedCarKeepsItsColours) {
    Store([](platform::KeyValueStore& s) { s.SetInt("IsShopElementOpened6", 1); });
    Boot();
    UI::Windows::ShopWindow& shop = Open();
    int blackened = 0, keptDeep = 0;
    for (const auto& handle : shop.Elements()) {
        const ShopTableElement& element = *handle;
        const int id = element.Data()->id;
        const bool owned = id == 0 || id == 6;
        SCOPED_TRACE("car " + std::to_string(id));
        EXPECT_EQ(element.openedBkg->ActiveSelf(), owned);
        EXPECT_EQ(element.closedBkg->ActiveSelf(), !owned);
        EXPECT_EQ(element.shopDataName, element.Data()->name);
        ASSERT_NE(element.ShopObject(), nullptr);
        platform::SceneObject& original = platform::Instantiate(element.Data()->carTemplate, Scene());
        Compare(element.ShopObject()->GetTransform(), original.GetTransform(), 0,
                [&](const platform::MeshRenderer& mesh, const platform::MeshRenderer& same, int depth) {
                    const bool black = !owned && depth <= 1;
                    EXPECT_EQ(IsSilhouette(mesh.material), black)
                        << mesh.Object().Name() << " at depth " << depth;
                    if (!black) {
                        EXPECT_EQ(mesh.material.color, same.material.color) << mesh.Object().Name();
                    }
                    blackened += black;
                    keptDeep += !owned && depth > 1;
                });
        Scene().Destroy(original);
    }
    EXPECT_GT(blackened, 0);
    EXPECT_GT(keptDeep, 0) << "the closed cars have details below their parts";

    // a mesh on the model's root itself is part of the silhouette too, its grandchildren are not
    ShopTableElement& closed = *shop.Elements()[1];
    platform::SceneObject& model = Scene().CreateObject("Model");
    auto& rootMesh = model.AddComponent<platform::MeshRenderer>();
    platform::SceneObject& part = Scene().CreateObject("Part", &model.GetTransform());
    auto& partMesh = part.AddComponent<platform::MeshRenderer>();
    auto& detailMesh =
        Scene().CreateObject("Detail", &part.GetTransform()).AddComponent<platform::MeshRenderer>();
    detailMesh.material.color = platform::Color(1, 0, 0);
    closed.SetSceneObjectState(&model);
    EXPECT_TRUE(IsSilhouette(rootMesh.material));
    EXPECT_TRUE(IsSilhouette(partMesh.material));
    EXPECT_EQ(detailMesh.material.color, platform::Color(1, 0, 0));
}

TEST_F(Shop, APressOnACarNotOwnedChangesNothingAndOnAnOwnedOneSelectsIt) {
    Store([](platform::KeyValueStore& s) { s.SetInt("IsShopElementOpened4", 1); });
    Boot();
    UI::Windows::ShopWindow& shop = Open();
    struct Case {
        int id;
        int selected;  // after the press
    } cases[] = {{1, 0}, {4, 4}, {8, 4}, {0, 0}};
    for (const Case& c : cases) {
        SCOPED_TRACE("car " + std::to_string(c.id));
        ASSERT_TRUE(Press(shop.Elements()[static_cast<size_t>(c.id)]->Object()));
        EXPECT_EQ(shop.SelectedData()->id, c.selected);
        EXPECT_EQ(CurrentCar(), c.selected);
        EXPECT_EQ(Previewed(shop), std::vector<std::string>{ModelName(c.selected)});
        Frames(1);
    }
}

}  // namespace
}  // namespace screens_test
