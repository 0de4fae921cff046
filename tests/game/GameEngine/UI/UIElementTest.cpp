/*
 * Follows UI elements from creation to removal. An element becomes ready in the first frame after
 * Create, when it raises Shown and runs the hook of the current game state. A wrong object name,
 * or a window without a hide effect, is logged and keeps it from becoming ready. The last test
 * hides a window and checks that it leaves with its children.
 */
#include <gtest/gtest.h>

#include "GameEngine/UI/Effects/UIEffectDestroy.h"
#include "UIFixture.h"
#include "platform/handle.h"

namespace ui_test {
namespace {

TEST_F(UITest, AnElementBecomesReadyAtItsFirstFrameAndRunsTheHookOfTheCurrentState) {
    // 10 frames are 0.2 s, well past the move to Idle, so the element is created into a settled
    // state.
    Frames(10);  // the game manager moves to Idle 0.1 s after start
    auto* element = Factory().Create<ProbeElement>(UILayer::Foreground, UIIndex::End);
    ASSERT_NE(element, nullptr);
    int shown = 0;
    // Subscribing right after Create is early enough, because Shown is not raised before the next
    // frame.
    element->Shown.Add([&] { ++shown; });
    EXPECT_FALSE(element->IsReady()) << "not before its first frame";
    Frames(1);
    EXPECT_TRUE(element->IsReady());
    EXPECT_EQ(shown, 1) << "shown once at the first frame";
    EXPECT_EQ(element->readiness, 1);
    // Exactly one hook: the element is told the current state, not the ones passed before it
    // existed.
    EXPECT_EQ(element->hooks, (std::vector<State>{State::Idle}));
}

TEST_F(UITest, AnElementWhoseObjectIsNotNamedLikeItsTypeNeverBecomesReady) {
    auto* element = Factory().Create<MisnamedElement>(UILayer::Foreground, UIIndex::End);
    ASSERT_NE(element, nullptr);
    EXPECT_EQ(element->Object().Name(), "MisnamedElement (1)");
    int shown = 0;
    element->Shown.Add([&] { ++shown; });
    // Three frames, though one would do for a valid element, show that it does not become ready
    // later either.
    Frames(3);
    EXPECT_FALSE(element->IsReady());
    EXPECT_EQ(shown, 0);
    EXPECT_EQ(log.CountContaining("Название класса не совпадает с именем объекта"), 1);
}

TEST_F(UITest, AWindowWithoutAHideEffectStaysInert) {
    auto* window = Factory().Create<BareWindow>(UILayer::Foreground, UIIndex::Forward);
    ASSERT_NE(window, nullptr);
    int shown = 0;
    window->Shown.Add([&] { ++shown; });
    Frames(3);
    EXPECT_FALSE(window->IsReady());
    EXPECT_EQ(shown, 0);
    EXPECT_EQ(log.CountContaining("Нет эффекта скрытия у окна BareWindow"), 1);
}

TEST_F(UITest, AWindowWithTheDestroyEffectLeavesTheSceneWhenHidden) {
    auto* window = Factory().Create<ProbeWindow>(UILayer::Foreground, UIIndex::Forward);
    ASSERT_NE(window, nullptr);
    Frames(1);
    ASSERT_TRUE(window->IsReady());
    auto* child = window->CreateElement<ProbeElement>();
    ASSERT_NE(child, nullptr);
    EXPECT_EQ(child->GetTransform().Parent(), &window->GetTransform());
    // Handles turn false once their object is gone, whereas the raw window and child pointers must
    // not be used after the destruction.
    platform::Handle<ProbeWindow> held(window);
    platform::Handle<ProbeElement> heldChild(child);

    // Hiding only requests the destruction, which is carried out during the next frame.
    window->Hide();
    EXPECT_TRUE(held) << "still there for the rest of the frame";
    Frames(1);
    EXPECT_FALSE(held);
    EXPECT_FALSE(heldChild) << "with its children";
    EXPECT_EQ(Scene().Find("ProbeWindow"), nullptr);
}

}  // namespace
}  // namespace ui_test
