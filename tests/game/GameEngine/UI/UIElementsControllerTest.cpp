/*
 * Checks how the factory turns an element type into a scene object: it loads the template named
 * after the type, copies it under a layer, a given parent or the scene root, and places it first
 * or last among its siblings. Failures return null, are logged and leave no object behind.
 */
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "UIFixture.h"

namespace ui_test {
namespace {

// Lists the children in sibling order, which is the order the placement test compares.
std::vector<std::string> ChildNames(const platform::Transform& parent) {
    std::vector<std::string> names;
    for (const platform::Transform* child : parent.Children()) names.push_back(child->Object().Name());
    return names;
}

TEST_F(UITest, AnElementIsMadeFromTheTemplateNamedAfterItsTypeAndStandsAtItsPositionUnturned) {
    auto* element = Factory().Create<ProbeElement>(UILayer::Foreground, UIIndex::End);
    ASSERT_NE(element, nullptr);
    EXPECT_EQ(element->Object().Name(), "ProbeElement");
    // The position comes from the template, while the rotation is reset to identity.
    EXPECT_EQ(element->GetTransform().LocalPosition(), (platform::Vector3{1, 2, 3}));
    EXPECT_EQ(element->GetTransform().LocalRotation(), platform::Quaternion::Identity())
        << "the template's rotation is not copied";
}

TEST_F(UITest, ForwardPutsNewElementsFirstAndEndPutsThemLastInCreationOrder) {
    platform::Transform& parent = Scene().CreateObject("Parent").GetTransform();
    Scene().CreateObject("Existing", &parent);
    // Copies of one template share a name, so each gets its own label to make the order readable.
    auto name = [](auto* element, const char* as) {
        element->Object().SetName(as);
        return element;
    };
    name(Factory().Create<ProbeElement>(&parent, UIIndex::Forward), "F1");
    name(Factory().Create<ProbeElement>(&parent, UIIndex::Forward), "F2");
    name(Factory().Create<ProbeElement>(&parent, UIIndex::End), "E1");
    name(Factory().Create<ProbeElement>(&parent, UIIndex::End), "E2");
    // F2 goes in front of F1 because Forward inserts at the very start each time, so these stand
    // in reverse order of creation; End appends, so E1 stays before E2.
    EXPECT_EQ(ChildNames(parent), (std::vector<std::string>{"F2", "F1", "Existing", "E1", "E2"}));
}

TEST_F(UITest, WithoutAParentAnElementIsATopLevelObjectFirstAmongThem) {
    auto* element = Factory().Create<ProbeElement>(nullptr, UIIndex::Forward);
    ASSERT_NE(element, nullptr);
    EXPECT_EQ(element->GetTransform().Parent(), nullptr);
    // Forward also applies among the top-level objects, ahead of the fixture's Bootstrap.
    EXPECT_EQ(Scene().Roots().front(), &element->Object());
}

TEST_F(UITest, AMissingTemplateOrOneWithoutTheElementCreatesNothing) {
    const size_t before = Scene().ObjectCount();
    EXPECT_EQ(Factory().Create<NoTemplateElement>(UILayer::Foreground, UIIndex::End), nullptr);
    EXPECT_EQ(log.CountContaining(
                  "Can't load prefab by 'Modules/UIModules/NoTemplateElement/NoTemplateElement' path"),
              1);
    // A missing template is reported twice: by the loader with the path, and by the controller
    // with the type's full name.
    EXPECT_EQ(log.Count("[UIElementsController::LoadAndCreateUIElement] Can't find prefab with type "
                        "ui_test.NoTemplateElement"),
              1);

    // Here the template exists but lacks the component, so a copy is made first and has to be
    // destroyed again.
    EXPECT_EQ(Factory().Create<NotAnElement>(UILayer::Foreground, UIIndex::End), nullptr);
    // Destruction waits for the frame, so counting before it would still include the rejected
    // copy.
    Frames(1);
    EXPECT_EQ(Scene().ObjectCount(), before) << "the copy without the element is not left behind";
}

}  // namespace
}  // namespace ui_test
