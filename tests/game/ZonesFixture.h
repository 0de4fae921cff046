// Obstacles and trigger zones in a small scene on the rules content: a player and a rival, the game idle.
#pragma once

#include <gtest/gtest.h>

#include "DeathCollider.h"
#include "Obstacle.h"
#include "platform/tween.h"
#include "rules_fixture.h"

namespace rules_test {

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

}  // namespace rules_test
