// A person's start button while the game has no windows of its own: in a window without the autoplay
// driver, tapping (the same press that drives) starts the race from the start screen, continues after
// a win and races again after a loss, as the start and continue buttons do. The press that starts a
// race is already the first press of it: keep holding and the car drives. A caption says what a tap
// does. Presses drive only through a UI hold area, so this puts one over the whole screen, below every
// other canvas.
#pragma once

#include <cstdint>

namespace platform {
class Engine;
class Overlay2D;
class SceneObject;
}  // namespace platform
namespace GameEngine::Gameplay {
enum class State;
}

namespace holdrace {

class TapToStart {
public:
    /// A press this soon after the race ended does not start the next one (the finger that was holding
    /// at the finish line, lifted and put down again in a hurry).
    static constexpr double ButtonDelaySeconds = 0.5;

    explicit TapToStart(platform::Engine& engine);
    ~TapToStart();
    TapToStart(const TapToStart&) = delete;
    TapToStart& operator=(const TapToStart&) = delete;

    /// Called by the engine right after input is polled, before the frame's physics steps.
    void OnInput();
    /// The caption for the current state, or nullptr while racing or before the game is ready.
    const char* Caption() const;

private:
    void Draw(platform::Overlay2D& overlay) const;

    platform::Engine& engine_;
    platform::SceneObject* area_ = nullptr;  // the full-screen hold area under every other canvas
    int overlay_ = 0;                        // the renderer's overlay id; 0 for none
    bool pressed_ = false;
    bool known_ = false;
    GameEngine::Gameplay::State state_{};
    double stateSince_ = 0;
};

}  // namespace holdrace
