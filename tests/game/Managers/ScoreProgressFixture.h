// Score and progress on the rules content, the game idle on its first level.
#pragma once

#include <gtest/gtest.h>

#include "rules_fixture.h"

namespace rules_test {

class ScoreProgress : public RulesTest {
protected:
    void SetUp() override {
        Boot();
        RunUntilIdle();
    }
    Managers::ScoreManager& Score() { return Manager<Managers::ScoreManager>(); }
    Managers::ProgressManager& Progress() { return Manager<Managers::ProgressManager>(); }
    void AddScores(int n) {
        for (int i = 0; i < n; ++i) Score().AddScore();
    }
};

}  // namespace rules_test
