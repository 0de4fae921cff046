// Device events through a real (offscreen) window: what reaches the input axes and the callbacks.
#include <gtest/gtest.h>

#include <SDL2/SDL.h>

#include <cstdlib>
#include <functional>
#include <vector>

#include "platform/input.h"
#include "platform/window.h"

namespace platform {
namespace {

// SDL marks mouse events it synthesises from touches with SDL_TOUCH_MOUSEID; `fromTouch` builds
// such an event.
SDL_Event MouseButton(bool down, bool fromTouch = false) {
    SDL_Event e{};
    e.type = down ? SDL_MOUSEBUTTONDOWN : SDL_MOUSEBUTTONUP;
    e.button.button = SDL_BUTTON_LEFT;
    e.button.which = fromTouch ? SDL_TOUCH_MOUSEID : 0;
    e.button.x = 10;
    e.button.y = 20;
    return e;
}
// SDL gives finger positions as fractions of the window, so 0.5 is its middle whatever its size.
SDL_Event Finger(bool down, SDL_FingerID id) {
    SDL_Event e{};
    e.type = down ? SDL_FINGERDOWN : SDL_FINGERUP;
    e.tfinger.fingerId = id;
    e.tfinger.x = 0.5f;
    e.tfinger.y = 0.5f;
    return e;
}
// Only the key symbol is filled in. The scancode stays zero, so these events work only with code
// that looks at `sym`.
SDL_Event Key(bool down, SDL_Keycode key) {
    SDL_Event e{};
    e.type = down ? SDL_KEYDOWN : SDL_KEYUP;
    e.key.keysym.sym = key;
    return e;
}
SDL_Event PadButton(bool down, Uint8 button) {
    SDL_Event e{};
    e.type = down ? SDL_CONTROLLERBUTTONDOWN : SDL_CONTROLLERBUTTONUP;
    e.cbutton.button = button;
    return e;
}
// Takes SDL's raw axis range, -32768 to 32767, where negative is left.
SDL_Event PadStick(Sint16 value) {
    SDL_Event e{};
    e.type = SDL_CONTROLLERAXISMOTION;
    e.caxis.axis = SDL_CONTROLLER_AXIS_LEFTX;
    e.caxis.value = value;
    return e;
}
SDL_Event WindowEvent(Uint8 what) {
    SDL_Event e{};
    e.type = SDL_WINDOWEVENT;
    e.window.event = what;
    return e;
}

// Each test gets its own window and Input, so nothing held in one test carries over to the next.
class Devices : public ::testing::Test {
protected:
    void SetUp() override {
        // Has to be set before the window is created, because SDL reads the variable when its
        // video system starts.
        setenv("SDL_VIDEODRIVER", "offscreen", 1);
        WindowSettings s;
        s.width = 90;
        s.height = 160;
        window_ = Window::Create(s);
        if (!window_)
            GTEST_SKIP() << "no window can be opened here (see the log line above)";
        window_->PollEvents(input_);  // whatever the driver queued at start-up
    }
    // The whole batch is queued first and then handled by a single poll, so a test sees only the
    // state after its last event. An empty batch still polls once.
    void Feed(std::vector<SDL_Event> events) {
        for (SDL_Event& e : events) SDL_PushEvent(&e);
        window_->PollEvents(input_);
    }
    std::unique_ptr<Window> window_;
    Input input_;
};

// The rows are steps of one sequence, not separate cases: each starts with whatever the rows
// before it left held. The space pressed in one row still gives 1 in the next, where only the
// mouse goes down. Moving or removing a row changes what later rows should expect.
TEST_F(Devices, HoldsAndStickFeedTheAxes) {
    const SDL_FingerID first = 1, second = 2;
    struct Case {
        const char* name;
        std::vector<SDL_Event> events;
        float jump, horizontal;
    } cases[] = {
        {"nothing", {}, 0, 0},
        {"a held mouse button goes to the canvas, not the axis", {MouseButton(true)}, 0, 0},
        {"left button up", {MouseButton(false)}, 0, 0},
        {"a held finger goes to the canvas, not the axis", {Finger(true, first)}, 0, 0},
        {"second finger, first lifted", {Finger(true, second), Finger(false, first)}, 0, 0},
        {"last finger lifted", {Finger(false, second), MouseButton(false, true)}, 0, 0},
        {"space", {Key(true, SDLK_SPACE)}, 1, 0},
        {"space held while the mouse goes down", {MouseButton(true)}, 1, 0},
        {"space let go, mouse still down", {Key(false, SDLK_SPACE)}, 0, 0},
        {"mouse let go", {MouseButton(false)}, 0, 0},
        {"left arrow", {Key(true, SDLK_LEFT)}, 0, -1},
        {"and D: they cancel", {Key(true, SDLK_d)}, 0, 0},
        {"left let go", {Key(false, SDLK_LEFT)}, 0, 1},
        {"D let go", {Key(false, SDLK_d)}, 0, 0},
        {"pad south button", {PadButton(true, SDL_CONTROLLER_BUTTON_A)}, 1, 0},
        {"pad south up", {PadButton(false, SDL_CONTROLLER_BUTTON_A)}, 0, 0},
        {"stick full left", {PadStick(-32768)}, 0, -1},
        {"stick inside the dead zone", {PadStick(3000)}, 0, 0},
        {"stick most of the way right", {PadStick(26214)}, 0, 0.75f},
        {"stick back", {PadStick(0)}, 0, 0},
        {"d-pad right", {PadButton(true, SDL_CONTROLLER_BUTTON_DPAD_RIGHT)}, 0, 1},
        {"d-pad let go", {PadButton(false, SDL_CONTROLLER_BUTTON_DPAD_RIGHT)}, 0, 0},
    };
    for (Case& c : cases) {
        Feed(c.events);
        EXPECT_FLOAT_EQ(input_.GetAxis(axes::Jump), c.jump) << c.name;
        // The stick's travel is rescaled, not passed straight through: 26214 is about 0.8 of full
        // travel but must read 0.75. A dead zone of 0.2 would fit, as (0.8 - 0.2) / (1 - 0.2) =
        // 0.75, and 3000, about 0.09, falls inside it.
        EXPECT_NEAR(input_.GetAxis(axes::Horizontal), c.horizontal, 1e-3f) << c.name;
    }
}

TEST_F(Devices, WhileTextIsTypedSpaceAndThePadTypeInsteadOfDriving) {
    window_->SetTextInput(true);
    // Both are sources of Jump in the sequence test above, so a zero here means that text input
    // holds back the keyboard and the pad alike.
    Feed({Key(true, SDLK_SPACE), PadButton(true, SDL_CONTROLLER_BUTTON_A)});
    EXPECT_FLOAT_EQ(input_.GetAxis(axes::Jump), 0) << "a space typed into the nickname drives nothing";
    window_->SetTextInput(false);
    // Polls without any new event. The axis can then rise only because the earlier presses were
    // remembered during typing.
    Feed({});
    EXPECT_FLOAT_EQ(input_.GetAxis(axes::Jump), 1) << "once the field lets go, the held space drives";
    Feed({Key(false, SDLK_SPACE), PadButton(false, SDL_CONTROLLER_BUTTON_A)});
    EXPECT_FLOAT_EQ(input_.GetAxis(axes::Jump), 0);
}

TEST_F(Devices, FocusLossPausesAndLetsGoOfEverything) {
    std::vector<bool> pauses;
    // The callback refers to a local vector, so the window must not be polled once the test body
    // has ended.
    window_->SetPauseCallback([&](bool paused) { pauses.push_back(paused); });
    Feed({Key(true, SDLK_SPACE), Key(true, SDLK_LEFT)});
    ASSERT_FLOAT_EQ(input_.GetAxis(axes::Jump), 1);
    // No key-up is fed anywhere in this test, so both axes can return to zero only if losing focus
    // itself drops the held keys.
    Feed({WindowEvent(SDL_WINDOWEVENT_FOCUS_LOST)});
    EXPECT_EQ(pauses, (std::vector<bool>{true}));
    EXPECT_FLOAT_EQ(input_.GetAxis(axes::Jump), 0);
    EXPECT_FLOAT_EQ(input_.GetAxis(axes::Horizontal), 0);
    // Two rules in one batch: minimising while already paused does not report a second pause, and
    // regaining focus does not resume as long as the window is minimised.
    Feed({WindowEvent(SDL_WINDOWEVENT_MINIMIZED), WindowEvent(SDL_WINDOWEVENT_FOCUS_GAINED)});
    EXPECT_EQ(pauses, (std::vector<bool>{true})) << "still minimised";
    // Now neither reason to pause is left, so a single resume is reported.
    Feed({WindowEvent(SDL_WINDOWEVENT_RESTORED)});
    EXPECT_EQ(pauses, (std::vector<bool>{true, false}));
    EXPECT_FLOAT_EQ(input_.GetAxis(axes::Jump), 0) << "the key released while away stays released";
}

TEST_F(Devices, CloseF3PointersAndRumble) {
    int quits = 0;
    std::vector<PointerEvent> pointers;
    window_->SetQuitCallback([&] { ++quits; });
    window_->SetPointerCallback([&](const PointerEvent& p) { pointers.push_back(p); });
    // Closing only calls the callback; the window stays usable, and the rest of the test goes on
    // with it.
    Feed({WindowEvent(SDL_WINDOWEVENT_CLOSE)});
    EXPECT_EQ(quits, 1);

    EXPECT_FALSE(window_->FrameOverlayVisible());
    // The overlay toggles on the press alone. If the release toggled it too, this pair would leave
    // it hidden.
    Feed({Key(true, SDLK_F3), Key(false, SDLK_F3)});
    EXPECT_TRUE(window_->FrameOverlayVisible());
    Feed({Key(true, SDLK_F3)});
    EXPECT_FALSE(window_->FrameOverlayVisible());

    // Three events give two pointers. Finger 7 arrives as id 8, shifted by one, which leaves 0 for
    // the mouse. Its position is in pixels: 0.5 * 90 = 45 and 0.5 * 160 = 80.
    Feed({MouseButton(true, true), Finger(true, 7), MouseButton(true)});
    // An ASSERT, because the lines below index into the vector.
    ASSERT_EQ(pointers.size(), 2u) << "the synthesised mouse press is not a pointer of its own";
    EXPECT_EQ(pointers[0].id, 8);
    EXPECT_FLOAT_EQ(pointers[0].x, 45);
    EXPECT_FLOAT_EQ(pointers[0].y, 80);
    EXPECT_EQ(pointers[1].id, 0);
    EXPECT_EQ(pointers[1].kind, PointerEvent::Kind::Down);

    // Rumble is checked only where no pad is attached; with one, the result is left open.
    if (!window_->HasGamepad()) {
        EXPECT_FALSE(window_->Rumble(0.5f, 100));
    }
}

// Only the width is invalid, and the height is left at its default; the window must still open, at
// 540 by 960. The test does not use the Devices fixture, so it selects the offscreen driver
// itself.
TEST(Window, NonsenseSizeOpensTheDefault) {
    setenv("SDL_VIDEODRIVER", "offscreen", 1);
    WindowSettings s;
    s.width = -3;
    auto window = Window::Create(s);
    if (!window)
        GTEST_SKIP() << "no window can be opened here";
    EXPECT_EQ(window->Width(), 540);
    EXPECT_EQ(window->Height(), 960);
}

}  // namespace
}  // namespace platform
