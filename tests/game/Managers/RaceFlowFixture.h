// A race on the rules content: the player and three rivals, the game idle on its first level.
#pragma once

#include <gtest/gtest.h>

#include <vector>

#include "rules_fixture.h"

namespace rules_test {

class RaceFlow : public RulesTest {
protected:
    void SetUp() override {
        Boot();
        player = &AddPlayer();
        for (int i = 0; i < 3; ++i) rivals.push_back(&AddRival(i));
        RunUntilIdle();
    }

    std::vector<bool> Racing() const {
        std::vector<bool> racing;
        for (const EnemyControl* rival : rivals) racing.push_back(rival->Object().ActiveSelf());
        return racing;
    }

    Gameplay::PlayerControl* player = nullptr;
    std::vector<EnemyControl*> rivals;
};

}  // namespace rules_test
