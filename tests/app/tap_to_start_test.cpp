// A person's taps in a window: start, claim and continue, with the press that starts a race driving
// the car at once.
#include <gtest/gtest.h>

#include "game_fixture.h"
#include "platform/ui.h"
#include "tap_to_start.h"

namespace {

using GameEngine::Gameplay::State;

// Builds a small race by hand, with a bootstrap and one player car, instead of loading the main
// scene. The observer uses `taps` unchecked, so no frame may run after TearDown has released it.
class Taps : public gametest::GameTest {
protected:
    void SetUp() override {
        StartEngine("rules", 3);
        Scene().CreateObject("Bootstrap").AddComponent<gametest::RaceBootstrap<Managers::SkyBoxManager>>();
        player = &AddCar<Gameplay::PlayerControl>("Player", 9);
        taps = std::make_unique<holdrace::TapToStart>(*engine);
        engine->AddInputObserver([this] { taps->OnInput(); });
        RunUntilIdle();
    }
    void TearDown() override { taps.reset(); }

    void Finger(bool down) { engine->GetInput().SetAxisSource("Jump", "finger", down ? 1.0f : 0.0f); }
    // Takes two frames, one down and one up, so that the next tap is again a change from up to
    // down.
    void Tap() {
        Finger(true);
        Frames(1);
        Finger(false);
        Frames(1);
    }
    // Also false while the car has no carAiControl.
    bool Driving() const { return player->carAiControl && player->carAiControl->driving; }

    Gameplay::PlayerControl* player = nullptr;
    std::unique_ptr<holdrace::TapToStart> taps;
};

TEST_F(Taps, ATapOnTheStartScreenStartsTheRaceAndAHeldPressDrivesAtOnce) {
    ASSERT_STREQ(taps->Caption(), "Tap to start");
    Tap();  // the screen has only just come up
    EXPECT_EQ(Game().gameState.Get(), State::Idle);

    Seconds(holdrace::TapToStart::ButtonDelaySeconds);
    Finger(true);
    Frames(1);
    EXPECT_EQ(Game().gameState.Get(), State::Start);
    EXPECT_EQ(taps->Caption(), nullptr);
    // The frame before this one took the press and started the race; the car answers to the same
    // held press after one more, so the two are checked separately.
    Frames(1);
    EXPECT_TRUE(Driving()) << "the press that started the race drives the car";
    Finger(false);
    Frames(1);
    EXPECT_FALSE(Driving());
}

TEST_F(Taps, AfterARaceATapContinuesButAFingerStillDownFromTheRaceDoesNot) {
    Seconds(holdrace::TapToStart::ButtonDelaySeconds);
    Finger(true);
    Frames(1);
    ASSERT_EQ(Game().gameState.Get(), State::Start);

    struct Case {
        const char* name;
        std::function<void()> end;
        const char* caption;
    };
    const Case cases[] = {
        {"lost", [this] { Game().GameOver(); }, "Beaten. Tap to race again"},
        {"won", [this] { Game().LevelPass(); }, "You won! Tap for the next race"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        // The first case ends its race with the finger held since before the loop, the second with
        // the press that restarted the race at the end of the first. Every pass therefore begins
        // in a running race with the finger down.
        c.end();  // the finger is still down as the race ends
        Seconds(1.0f);
        EXPECT_STREQ(taps->Caption(), c.caption);
        EXPECT_NE(Game().gameState.Get(), State::Start) << "holding on is not a tap";
        Finger(false);
        Frames(1);
        Finger(true);
        Frames(1);
        EXPECT_EQ(Game().gameState.Get(), State::Start);
    }
}

TEST_F(Taps, AFingerAnywhereOnTheScreenHoldsTheWholeScreensHoldArea) {
    platform::ui::UISystem& ui = engine->UI();
    Seconds(holdrace::TapToStart::ButtonDelaySeconds);
    // The pointer stays down until an Up with the same id, so one event is enough for both frames:
    // the first starts the race, the second drives.
    ui.InjectPointer({platform::ui::PointerInput::Kind::Down, 1, 100, 700});
    Frames(2);
    EXPECT_EQ(Game().gameState.Get(), State::Start) << "the press started the race";
    EXPECT_TRUE(Driving()) << "and, held, drives";
    ui.InjectPointer({platform::ui::PointerInput::Kind::Up, 1, 100, 700});
    Frames(1);
    EXPECT_FALSE(Driving());
}

}  // namespace
