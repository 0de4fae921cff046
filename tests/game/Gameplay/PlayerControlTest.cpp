// The player's car: hold-to-drive and the car model.
#include <gtest/gtest.h>

#include "../AgentsFixture.h"

namespace rules_test {
namespace {

// Driving follows the press: it starts with one and stops on release. A press that arrives while
// the car waits for its reset is dropped rather than stored, so the car stays still after being
// put back, even with the finger still down.
TEST_F(Agents, ThePlayerDrivesWhileHoldingAndAPressDuringAResetIsNotReplayed) {
    Press(true);
    Frames(1);
    EXPECT_TRUE(Driving(*player));
    Press(false);
    Frames(1);
    EXPECT_FALSE(Driving(*player));

    Game().ResetAgent(*player);
    Frames(5);
    Press(true);  // reported while waiting for the reset: ignored
    Frames(1);
    EXPECT_FALSE(Driving(*player));
    FramesUntilPutBack(*player);
    Frames(5);
    EXPECT_FALSE(Driving(*player)) << "the held finger must be lifted and pressed again";

    // Release and press get a frame each, so the car sees a complete new press.
    Press(false);
    Frames(1);
    Press(true);
    Frames(1);
    EXPECT_TRUE(Driving(*player));
}

TEST_F(Agents, InputOutsideARaceDoesNotDrive) {
    // Ending the game before the press leaves the car itself untouched, so the state alone must
    // keep it from driving.
    Game().GameOver();
    Press(true);
    Frames(1);
    EXPECT_FALSE(Driving(*player));
}

TEST_F(Agents, ChangingTheCarReplacesTheModelAtTheCarsOrigin) {
    platform::SceneObject* first = player->currentCarObject.Get();
    ASSERT_NE(first, nullptr);
    EXPECT_EQ(first->Name(), "Model0(Clone)");

    Manager<Managers::GarageManager>().SetCar(3);
    EXPECT_TRUE(first->IsDestroyRequested()) << "the old model goes before the new one comes";
    platform::SceneObject* model = player->currentCarObject.Get();
    ASSERT_NE(model, nullptr);
    EXPECT_EQ(model->Name(), "Model3(Clone)");
    EXPECT_EQ(model->GetTransform().Parent(), &player->GetTransform());
    EXPECT_TRUE(Near(model->GetTransform().LocalPosition(), Vector3::Zero()));

    // Destruction is only requested at first, so a frame has to pass before the old model is gone
    // from the children and the count can be one.
    Frames(1);
    int models = 0;
    for (const platform::Transform* child : player->GetTransform().Children())
        if (child->Object().Name().starts_with("Model"))
            ++models;
    EXPECT_EQ(models, 1);
}

}  // namespace
}  // namespace rules_test
