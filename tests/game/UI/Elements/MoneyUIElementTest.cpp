// The money display: the balance at readiness and at once after every change.
#include "UI/Elements/MoneyUIElement.h"

#include <gtest/gtest.h>

#include <functional>
#include <string>

#include "HudFixture.h"
#include "Managers/LevelManager.h"

namespace hud_test {
namespace {

using UI::Elements::MoneyUIElement;

// Drives the money display through real balance changes and reads its text straight after each
// one, with no frame in between, so the text must be updated by the change itself. The second test
// hands the fixture helper a listener count and a change that triggers the listeners.
TEST_F(HudTest, TheMoneyDisplayChangesAtOnceWhenMoneyIsWonOrSpent) {
    Money().AddMoney(100);
    MoneyUIElement& display = CreateReady<MoneyUIElement>();
    EXPECT_EQ(TextOf(display.text), "100");
    StartRace();
    const int reward = Manager<Managers::LevelManager>().CurrentLevel.Get()->moneyReward;
    ASSERT_GT(reward, 0);

    struct Change {
        const char* what;
        std::function<void()> apply;
        int balance;
    };
    // The steps build on each other, so their order matters: 100 + reward, less 60, is 40 +
    // reward, and removing 1000 from that stops at 0.
    const Change changes[] = {
        {"a won level", [&] { Game().WinLevel(); }, 100 + reward},
        {"a car bought in the garage", [&] { Money().RemoveMoney(60); }, 40 + reward},
        {"more than there is", [&] { Money().RemoveMoney(1000); }, 0},
    };
    for (const Change& change : changes) {
        change.apply();
        EXPECT_EQ(TextOf(display.text), std::to_string(change.balance))
            << change.what << ", before any frame";
    }
}

TEST_F(HudTest, AMoneyDisplayTakesItsListenerAlong) {
    ExpectListenersLeaveWithTheElement<MoneyUIElement>(
        {[&] { return Money().playerData.money.ListenerCount(); }}, [&] { Money().AddMoney(5); });
}

}  // namespace
}  // namespace hud_test
