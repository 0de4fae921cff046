// The keys of the start and end screens: Return, Space and the pad's south button press the screen's
// main button (Start, Continue or Claim) as a finger would, never while a text field has the focus.
// During a race the same keys drive (the window feeds them to the drive axis), so a key held from the
// press that starts a race drives at once.
#pragma once

namespace platform {
class Engine;
}

namespace holdrace {

class MainButtonKeys {
public:
    explicit MainButtonKeys(platform::Engine& engine) : engine_(engine) {}

    /// Called by the engine right after input is polled: a fresh press of the submit axis presses the
    /// main button of the screen in front, if it has one.
    void OnInput();

private:
    platform::Engine& engine_;
    bool down_ = false;
};

}  // namespace holdrace
