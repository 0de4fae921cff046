// The finish line: the first car over it decides the race.
#include <gtest/gtest.h>

#include "../Managers/RaceFlowFixture.h"
#include "Gameplay/CompleteLevelCollider.h"
#include "platform/log.h"

namespace rules_test {
namespace {

// Puts the player and a rival inside the finish zone before the same frame and expects a single
// outcome. Which car is noticed first is left open, so the test accepts either result and then
// checks that the money matches it.
TEST_F(RaceFlow, TheFirstCarOverTheFinishDecidesTheRaceEvenWhenTwoArriveInTheSameStep) {
    AddZone<Gameplay::CompleteLevelCollider>("Finish", {0, 0, 500}, {20, 4, 2});
    Game().StartGame();
    Frames(2);  // the finish becomes ready; the cars stand at their spawn points

    // Capturing starts after the race has begun, so the state change of the start itself is not
    // counted.
    platform::log::Capture log;
    const int moneyBefore = Manager<Managers::MoneyManager>().playerData.money.Get();
    player->GetTransform().SetPosition({-2, 0, 500});
    rivals[0]->GetTransform().SetPosition({2, 0, 500});
    Frames(1);

    ASSERT_EQ(log.CountContaining("New game state: "), 1) << "exactly one outcome";
    const State outcome = Game().gameState.Get();
    ASSERT_TRUE(outcome == State::LevelPass || outcome == State::GameOver);
    const int paid = Manager<Managers::MoneyManager>().playerData.money.Get() - moneyBefore;
    // The reward is paid once for a pass and not at all for a loss; a second payment would show up
    // here as a larger difference.
    EXPECT_EQ(paid, outcome == State::LevelPass ? LiveLevel().moneyReward : 0);

    // A later crossing changes nothing either.
    rivals[1]->GetTransform().SetPosition({0, 0, 500});
    Frames(2);
    EXPECT_EQ(Game().gameState.Get(), outcome);
    EXPECT_EQ(log.CountContaining("New game state: "), 1);
}

// A rival's win ends the race at once. The number of enemies and the player's money stay as they
// were, and the player crossing one frame later cannot turn the loss into a pass.
TEST_F(RaceFlow, ARivalFirstOverTheFinishLosesTheRaceAndChangesNoStanding) {
    AddZone<Gameplay::CompleteLevelCollider>("Finish", {0, 0, 500}, {20, 4, 2});
    Game().StartGame();
    Frames(2);
    rivals[1]->GetTransform().SetPosition({0, 0, 500});
    Frames(1);
    EXPECT_EQ(Game().gameState.Get(), State::GameOver);
    EXPECT_EQ(LiveLevel().enemyCount, 3);
    EXPECT_EQ(Manager<Managers::MoneyManager>().playerData.money.Get(), 0);

    player->GetTransform().SetPosition({0, 0, 500});
    Frames(1);
    EXPECT_EQ(Game().gameState.Get(), State::GameOver) << "the player arriving second wins nothing";
    EXPECT_EQ(Manager<Managers::MoneyManager>().playerData.money.Get(), 0);
}

}  // namespace
}  // namespace rules_test
