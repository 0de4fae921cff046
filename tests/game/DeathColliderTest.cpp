// Obstacles and trigger zones in a small scene: stop areas, pass areas and deadly colliders.
#include <gtest/gtest.h>

#include "DeathCollider.h"
#include "Obstacle.h"
#include "PassArea.h"
#include "RulesFixture.h"
#include "StopAreaCollider.h"
#include "platform/tween.h"

namespace rules_test {
namespace {

using platform::Vector3;

class Zones : public RulesTest {
protected:
    void SetUp() override {
        Boot();
        player = &AddPlayer();
        rival = &AddRival(0);
        RunUntilIdle();
    }

    /// An obstacle whose moving part is a spinning bar with a deadly trigger on layer 10, at `position`.
    Obstacle& AddSpinningBar(Vector3 position) {
        platform::SceneObject& root = Scene().CreateObject("Bar");
        root.SetActive(false);
        root.GetTransform().SetPosition(position);
        Obstacle& obstacle = root.AddComponent<Obstacle>();
        platform::SceneObject& blade = Scene().CreateObject("Blade", &root.GetTransform());
        blade.SetLayer(10);
        auto& box = blade.AddComponent<platform::BoxCollider>();
        box.size = {6, 2, 6};
        box.isTrigger = true;
        blade.AddComponent<DeathCollider>();
        platform::TweenAnimationSettings spin;
        spin.kind = platform::TweenAnimationKind::Rotate;
        spin.relative = true;
        spin.endValue = {0, 360, 0};
        spin.duration = 3;
        spin.loops = -1;
        spin.ease = platform::Ease::Linear;
        animation = &blade.AddComponent<platform::TweenAnimation>(spin);
        // A second animation waits for a cue of its own (it never autoplays).
        platform::TweenAnimationSettings cue;
        cue.autoplay = false;
        waiting = &root.AddComponent<platform::TweenAnimation>(cue);
        root.SetActive(true);
        return obstacle;
    }
    void Hit(BaseAgentControl& agent, Vector3 where) {
        agent.GetTransform().SetPosition(where);
        Frames(1);
    }

    Gameplay::PlayerControl* player = nullptr;
    EnemyControl* rival = nullptr;
    platform::TweenAnimation* animation = nullptr;
    platform::TweenAnimation* waiting = nullptr;
};

TEST_F(Zones, AStopAreaHoldsARivalUntilThePassAreaReportsTheRoadClearAndNeverHoldsThePlayer) {
    Obstacle& obstacle = Scene().CreateObject("Wall").AddComponent<Obstacle>();
    AddZone<PassArea>(
        "PassArea", {50, 0, 30}, {4, 4, 4}, [&](PassArea& a) { a.obstacle = &obstacle; }, 11);
    StopAreaCollider& stop = AddZone<StopAreaCollider>("StopArea", {0, 0, 30}, {14, 4, 4},
                                                       [&](StopAreaCollider& s) { s.obstacle = &obstacle; });
    // The wall's moving part, standing on the road (outside its pass area) for now.
    platform::SceneObject& part = Scene().CreateObject("WallPart");
    part.SetLayer(10);
    part.GetTransform().SetPosition({50, 0, 0});
    part.AddComponent<platform::BoxCollider>().size = {2, 2, 2};

    Game().StartGame();
    Seconds(1.1f);
    ASSERT_TRUE(Driving(*rival));
    player->carAiControl->driving = true;

    Hit(*rival, {-3, 0.5f, 30});
    Hit(*player, {3, 0.5f, 30});
    EXPECT_FALSE(Driving(*rival)) << "held while the wall blocks the road";
    EXPECT_TRUE(Driving(*player)) << "the player decides when to pass";
    EXPECT_FLOAT_EQ(rival->LastCheckPointPosition().y, 1.0f);
    EXPECT_FLOAT_EQ(player->LastCheckPointPosition().z, 30.0f);

    part.GetTransform().SetPosition({50, 0, 30});  // the wall slides into its resting place
    Frames(1);
    EXPECT_TRUE(obstacle.canBePassed.Get());
    EXPECT_TRUE(Driving(*rival)) << "released in the step the road became clear";
    EXPECT_TRUE(stop.WaitedToPassEnemies().empty());

    // Entering while the road is clear: a checkpoint, and no stop.
    rival->GetTransform().SetPosition({-3, 0.5f, 80});
    Frames(1);
    Hit(*rival, {-3, 0.5f, 30});
    EXPECT_TRUE(Driving(*rival));
    EXPECT_TRUE(stop.WaitedToPassEnemies().empty());
}

TEST_F(Zones, ARivalPutBackInsideAStopAreaWaitsForTheRoadRatherThanItsRestartDelay) {
    Obstacle& obstacle = Scene().CreateObject("Gate").AddComponent<Obstacle>();
    AddZone<StopAreaCollider>("StopArea", {0, 0, 30}, {14, 4, 4},
                              [&](StopAreaCollider& s) { s.obstacle = &obstacle; });
    Game().StartGame();
    Seconds(1.1f);
    Hit(*rival, {-3, 0.5f, 30});  // checkpoint, and held: the gate is closed
    ASSERT_FALSE(Driving(*rival));

    // Released too early by someone else, it drives on and dies at the gate.
    rival->carAiControl->driving = true;
    rival->GetTransform().SetPosition({-3, 0.5f, 60});
    Frames(1);
    Game().ResetAgent(*rival);
    Seconds(1.1f);
    ASSERT_FALSE(rival->WaitingReset());
    ASSERT_FLOAT_EQ(rival->GetTransform().Position().z, 30);
    Seconds(1.5f);
    EXPECT_FALSE(Driving(*rival)) << "back in the stop area, it waits for the gate";
    obstacle.canBePassed.Set(true);
    EXPECT_TRUE(Driving(*rival));
}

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
