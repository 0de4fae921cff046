// The game window, its GL context and the devices read through it (mouse, touch, keyboard, gamepad).
// Headless runs create no Window at all; nothing here is needed to simulate a race.
#pragma once

#include <functional>
#include <memory>
#include <string>

namespace platform {

class Input;

/// How to open the window. Checked by Window::Create; nonsense values are replaced (and logged).
struct WindowSettings {
    std::string title = "Holdrace";
    int width = 540;   ///< window width in screen pixels (portrait by default)
    int height = 960;  ///< window height in screen pixels
    bool fullscreen = false;
    bool vsync = true;
    bool resizable = true;
    /// Skip OpenGL ES and ask for desktop GL 3.3 core straight away (drivers with a broken ES path).
    bool desktopGl = false;
};

/// A pointer going down, moving or coming up, in drawable pixels with the origin at the top left.
/// `id` is 0 for the mouse and the finger id for touches (so two fingers can be told apart).
struct PointerEvent {
    enum class Kind { Down, Move, Up };
    Kind kind = Kind::Down;
    long long id = 0;
    float x = 0, y = 0;
};

/// One key press or release, reported for text editing and shortcuts. `key` is the key's name as
/// written on it ("Backspace", "Return", "Escape", "A", "F3").
struct KeyEvent {
    std::string key;
    bool down = true;
};

/// Device axes the window feeds (values in -1…1). Sources are named after the device so that one
/// device letting go never cancels another that is still held. Mouse and finger presses feed no axis:
/// they go to the UI canvas, whose hold area feeds "Jump" (source "hold").
namespace axes {
inline constexpr const char* Jump = "Jump";
inline constexpr const char* Horizontal = "Horizontal";
/// Held while Return, Space or the pad's south button is held after a press made with no text field
/// focused: a screen's main button.
inline constexpr const char* Submit = "Submit";
inline constexpr const char* SourceKeyboard = "keyboard";
inline constexpr const char* SourceGamepad = "gamepad";
}  // namespace axes

/// An SDL window with an OpenGL ES 3.0 context (desktop GL 3.3 core when ES is not available) and
/// vsync. Works with SDL_VIDEODRIVER=offscreen (no display server) and under Xvfb. Main thread only;
/// the context stays current on the creating thread for the window's life.
class Window {
public:
    /// Opens the window and its context. Returns nullptr (and logs why) when no video driver or no
    /// suitable GL context is available; never throws for that.
    static std::unique_ptr<Window> Create(const WindowSettings& settings = {});
    ~Window();
    Window(const Window&) = delete;
    Window& operator=(const Window&) = delete;

    /// Size of the drawable area in pixels (what the renderer draws to).
    int Width() const;
    int Height() const;
    /// True for an OpenGL ES context, false for the desktop GL fallback.
    bool IsEmbeddedGl() const;
    /// The context's version string, for the log.
    const std::string& GlVersion() const;

    /// Reads every pending device and window event: feeds the "Jump" axis of `input` from the space bar
    /// and the pad's south button (not while text input is on) and "Horizontal" from the arrows, A/D and
    /// the pad, toggles the frame overlay on F3, and calls the callbacks below from inside this call.
    void PollEvents(Input& input);

    /// Called with true when the window loses focus or is minimised and with false when it is back;
    /// only on a change. All device axes are released before a pause is reported.
    void SetPauseCallback(std::function<void(bool paused)> callback);
    /// Called when the window is asked to close.
    void SetQuitCallback(std::function<void()> callback);
    /// Mouse (left button) and touch pointers, for the UI canvas. Touch-synthesised mouse events
    /// are not reported, so one finger is one pointer.
    void SetPointerCallback(std::function<void(const PointerEvent&)> callback);
    void SetKeyCallback(std::function<void(const KeyEvent&)> callback);
    /// Text typed while text input is on (UTF-8).
    void SetTextCallback(std::function<void(const std::string& text)> callback);
    /// Switches text input (and a phone's on-screen keyboard) on while a text field has the focus;
    /// meanwhile the space bar and the pad's south button do not feed "Jump".
    void SetTextInput(bool on);

    /// The frame-time overlay toggled by F3.
    bool FrameOverlayVisible() const;
    void SetFrameOverlayVisible(bool visible);

    /// Lets the display dim and sleep after the system's idle time (true), or keeps it on (false).
    void SetScreenSaverEnabled(bool enabled);

    /// Plays gamepad rumble at `strength` (0…1) for `milliseconds`. False (and nothing happens) when
    /// no gamepad with rumble is connected.
    bool Rumble(float strength, int milliseconds);
    bool HasGamepad() const;

    /// Shows the frame drawn since the last call (waits for vsync when it is on).
    void SwapBuffers();

    struct Impl;

private:
    explicit Window(std::unique_ptr<Impl> impl);
    std::unique_ptr<Impl> impl_;
};

}  // namespace platform
