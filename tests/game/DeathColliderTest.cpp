// Deadly colliders: a hit only during a race, the obstacle's one-second pause, and the ability's layer
// rule that lets the player through.
#include <gtest/gtest.h>

#include "ZonesFixture.h"

namespace rules_test {
namespace {

TEST_F(Zones, ADeadlyColliderHitsOnlyDuringARaceAndPausesItsObstacleForOneSecond) {
    Obstacle& obstacle = AddSpinningBar({0, 0, 60});
    Frames(1);
    ASSERT_TRUE(animation->IsPlaying());

    Hit(*player, {0, 0.5f, 60});  // Idle: nothing happens
    EXPECT_FALSE(player->WaitingReset());
    EXPECT_TRUE(animation->IsPlaying());
    player->GetTransform().SetPosition({0, 0.5f, 0});

    Game().StartGame();
    Frames(2);
    Hit(*player, {0, 0.5f, 60});
    EXPECT_TRUE(player->WaitingReset());
    EXPECT_TRUE(obstacle.IsStopped());
    EXPECT_FALSE(animation->IsPlaying());

    Seconds(0.5f);
    Hit(*rival, {0, 0.5f, 60});  // a second hit within the pause does not extend it
    EXPECT_TRUE(rival->WaitingReset());
    Seconds(0.6f);
    EXPECT_FALSE(obstacle.IsStopped());
    EXPECT_TRUE(animation->IsPlaying());
    EXPECT_FALSE(waiting->IsPlaying()) << "the pause ends by resuming only what it paused";
}

TEST_F(Zones, WhileTheAbilityIsActiveTheObstacleLayerDoesNotTouchThePlayer) {
    Obstacle& obstacle = AddSpinningBar({0, 0, 60});
    Game().StartGame();
    Frames(2);
    auto& ability = Manager<Managers::UltimateAbilityManager>();
    ability.pd.currentUltimateValue.Set(800);  // a full charge keeps it active for the whole test
    ability.pd.currentState.Set(Managers::UltimateAbilityState::Activated);
    EXPECT_TRUE(world->GetIgnoreLayerCollision(9, 10));

    Hit(*player, {0, 0.5f, 60});
    Frames(5);
    EXPECT_FALSE(player->WaitingReset());
    EXPECT_FALSE(obstacle.IsStopped());

    // The race ends while active: the rule stays until the next start resets the ability.
    Game().GameOver();
    EXPECT_TRUE(world->GetIgnoreLayerCollision(9, 10));
    player->GetTransform().SetPosition({0, 0.5f, 0});
    Game().StartGame();
    EXPECT_EQ(ability.pd.currentState.Get(), Managers::UltimateAbilityState::Filling);
    EXPECT_FALSE(world->GetIgnoreLayerCollision(9, 10));
    Frames(2);
    Hit(*player, {0, 0.5f, 60});
    EXPECT_TRUE(player->WaitingReset());
}

}  // namespace
}  // namespace rules_test
