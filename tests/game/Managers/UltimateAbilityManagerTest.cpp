// The ultimate ability: fill, activation, drain and the first levels' smaller charge.
#include <gtest/gtest.h>

#include <vector>

#include "platform/log.h"
#include "rules_fixture.h"

namespace rules_test {
namespace {

using Managers::UltimateAbilityState;

class UltimateAbility : public RulesTest {
protected:
    void SetUp() override {
        Boot();
        RunUntilIdle();
    }
    Managers::UltimateAbilityManager& Ability() { return Manager<Managers::UltimateAbilityManager>(); }
    UltimateAbilityState Phase() { return Ability().pd.currentState.Get(); }
    int Charge() { return Ability().pd.currentUltimateValue.Get(); }
    /// Physics steps until the phase is `phase` (at most `limit`).
    int StepsUntil(UltimateAbilityState phase, int limit = 1000) {
        int steps = 0;
        // Returns 0 when the phase already holds, and the limit when it never comes, so a phase
        // that is not reached fails the caller's exact comparison instead of hanging the test.
        while (Phase() != phase && steps < limit) {
            Frames(1);
            ++steps;
        }
        return steps;
    }
};

// The step counts follow from the charge. At 450, filling takes 450 / 2 = 225 steps and draining
// 450 / 3 = 150. At 800, draining takes 266 full steps down to 2 and one more that stops at 0, so
// 267.
struct FullCharge {
    int progressLevel;
    int charge;        // the full charge on that level
    int stepsToFill;   // +2 a step with nothing in the fill condition
    int stepsToDrain;  // −3 a step while active
};

class UltimateAbilityCharge : public UltimateAbility, public ::testing::WithParamInterface<FullCharge> {};

TEST_P(UltimateAbilityCharge, FillsActivatesByItselfDrainsAndFillsAgain) {
    const FullCharge c = GetParam();
    // The level is set before the race starts, so the whole fill runs against the charge that
    // belongs to it.
    Manager<Managers::ProgressManager>().progressLevel.Set(c.progressLevel);
    ASSERT_EQ(Ability().OverrideChargeValue(), c.charge);
    platform::log::Capture log;
    Game().StartGame();

    EXPECT_EQ(StepsUntil(UltimateAbilityState::WaitingActivation), c.stepsToFill);
    EXPECT_EQ(Charge(), c.charge);
    EXPECT_FLOAT_EQ(Ability().Progress(), 1.0f);
    EXPECT_EQ(StepsUntil(UltimateAbilityState::Activated), 1) << "no player action is needed";
    EXPECT_EQ(log.Count("UltimateAbilityManager -> ActivateAbility"), 1);
    EXPECT_EQ(log.Count("[Haptics] MediumImpact"), 1);

    EXPECT_EQ(StepsUntil(UltimateAbilityState::Filling), c.stepsToDrain);
    EXPECT_EQ(Charge(), 0);
    EXPECT_EQ(log.Count("UltimateAbilityManager -> DeactivateAbility"), 1);
    Frames(1);
    EXPECT_EQ(Charge(), 2) << "filling again";
}

INSTANTIATE_TEST_SUITE_P(ProgressLevels, UltimateAbilityCharge,
                         ::testing::Values(FullCharge{1, 450, 225, 150}, FullCharge{2, 450, 225, 150},
                                           FullCharge{3, 800, 400, 267}));

TEST_F(UltimateAbility, TheChargeFollowsThePlayersSpeedAndStaysWithinItsBounds) {
    Gameplay::PlayerControl& player = AddPlayer();
    Frames(1);
    Game().StartGame();
    std::vector<int> seen;
    // The listener is added before the speed is set, so it records each change of the charge in
    // order from the first step on.
    Ability().pd.currentUltimateValue.AddListener(
        GameEngine::Infrastracture::Types::Value<int32_t>::ValueCallback(
            [&](int32_t v) { seen.push_back(v); }));

    // Faster than half the top speed (60 mph): +2 a step; slower: −1, never below 0.
    player.rigidbody->SetVelocity({0, 0, 20});  // 44.7 mph
    Frames(3);
    EXPECT_EQ(Charge(), 6);
    player.rigidbody->SetVelocity({0, 0, 10});  // 22.4 mph
    // Six steps bring the charge from 6 to 0. The last two would take it below zero, so it stays
    // there and the listener is not called.
    Frames(8);
    EXPECT_EQ(Charge(), 0);
    EXPECT_EQ(seen, (std::vector<int>{2, 4, 6, 5, 4, 3, 2, 1, 0})) << "no call for the unchanged 0";

    // Active with a charge of 2: clamped to 0 and back to filling in the same step.
    Ability().pd.currentUltimateValue.Set(2);
    // The state is set directly, without ActivateAbility, to start a drain from a nearly empty
    // charge: 2 - 3 = -1, which must end as 0.
    Ability().pd.currentState.Set(UltimateAbilityState::Activated);
    Frames(1);
    EXPECT_EQ(Charge(), 0);
    EXPECT_EQ(Phase(), UltimateAbilityState::Filling);
}

TEST_F(UltimateAbility, OutOfTurnCallsOnlyLogAnError) {
    platform::log::Capture log;
    // The fixture leaves the ability in Filling, so there is nothing to deactivate yet.
    Ability().DeactivateAbility();
    EXPECT_EQ(log.Count("[UltimateAbilityManager::DeactivateAbility] ability has incorrect state: Filling"),
              1);
    Ability().ActivateAbility();
    // The first call is accepted even with an empty charge, since the phase is still Filling. The
    // second finds the ability active, so it logs the error and leaves the phase as it is.
    Ability().ActivateAbility();
    EXPECT_EQ(log.Count("[UltimateAbilityManager::ActivateAbility] ability has already activated"), 1);
    EXPECT_EQ(Phase(), UltimateAbilityState::Activated);
}

TEST_F(UltimateAbility, NothingTicksOutsideARace) {
    Frames(20);
    EXPECT_EQ(Charge(), 0);
    Game().StartGame();
    // Ten steps at +2 build up a charge of 20 with no player in the scene, so the check after the
    // race has a value that could still rise or fall.
    Frames(10);
    Game().GameOver();
    const int charge = Charge();
    Frames(10);
    EXPECT_EQ(Charge(), charge);
}

}  // namespace
}  // namespace rules_test
