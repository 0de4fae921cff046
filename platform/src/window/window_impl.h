// What the renderer needs to see of a Window: the SDL window and its GL context.
#pragma once

#include <SDL2/SDL.h>

#include <functional>
#include <string>

#include "platform/window.h"

namespace platform {

struct Window::Impl {
    SDL_Window* window = nullptr;
    SDL_GLContext context = nullptr;
    SDL_GameController* pad = nullptr;
    bool embedded = true;
    bool controllerSubsystem = false;
    std::string glVersion;

    std::function<void(bool)> onPause;
    std::function<void()> onQuit;
    std::function<void(const PointerEvent&)> onPointer;
    std::function<void(const KeyEvent&)> onKey;
    std::function<void(const std::string&)> onText;

    // Device state behind the axes. Kept per device so that letting go of one never cancels another.
    bool keySpace = false, keyLeft = false, keyRight = false;
    bool padSouth = false, padLeft = false, padRight = false;
    // Return, Space or the pad's south button held since a press made while no text field had the focus
    // (a press that ends typing in a field never counts as a submit).
    bool keySubmit = false, padSubmit = false;
    float padStickX = 0;

    bool focused = true, minimised = false, paused = false;
    bool textInput = false;  // a UI text field has the focus: keys type, they do not drive
    bool overlayVisible = false;

    ~Impl();
    void Handle(const SDL_Event& e, Input& input);
    void FeedAxes(Input& input) const;
    void ReleaseDevices(Input& input);
    void UpdatePause(Input& input);
    void OpenFirstPad();
};

}  // namespace platform
