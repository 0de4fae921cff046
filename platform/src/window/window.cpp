/*
 * Opens a window with an OpenGL context through SDL and turns SDL's events into axis values and
 * callbacks. Create loads the library, tries one GL version after another and returns null if the
 * library, the video driver or every attempt fails. After that, PollEvents passes the queued
 * events to Impl::Handle, which updates the held keys, buttons and stick and runs the callbacks;
 * FeedAxes then copies the held state to Input. UpdatePause clears that state when the window
 * loses focus or is minimised, so a pause starts with nothing pressed.
 */
#include "platform/window.h"

#include <algorithm>
#include <cmath>

#include "platform/input.h"
#include "platform/log.h"
#include "window/sdl_api.h"
#include "window/window_impl.h"

namespace platform {

namespace {

constexpr float StickDeadZone = 0.2f;

struct ContextAttempt {
    int profile, major, minor;
    bool embedded;
    const char* name;
};

SDL_Window* OpenWindow(const WindowSettings& s, const ContextAttempt& attempt) {
    // GL attributes are global in SDL and are read when a window and its context are made, so they
    // are reset and set anew for each attempt; otherwise values from a failed one could carry
    // over.
    sdl::Get().GL_ResetAttributes();
    sdl::Get().GL_SetAttribute(SDL_GL_CONTEXT_PROFILE_MASK, attempt.profile);
    sdl::Get().GL_SetAttribute(SDL_GL_CONTEXT_MAJOR_VERSION, attempt.major);
    sdl::Get().GL_SetAttribute(SDL_GL_CONTEXT_MINOR_VERSION, attempt.minor);
    sdl::Get().GL_SetAttribute(SDL_GL_DOUBLEBUFFER, 1);
    sdl::Get().GL_SetAttribute(SDL_GL_DEPTH_SIZE, 24);
    sdl::Get().GL_SetAttribute(SDL_GL_RED_SIZE, 8);
    sdl::Get().GL_SetAttribute(SDL_GL_GREEN_SIZE, 8);
    sdl::Get().GL_SetAttribute(SDL_GL_BLUE_SIZE, 8);
    Uint32 flags = SDL_WINDOW_OPENGL | SDL_WINDOW_ALLOW_HIGHDPI;
    if (s.resizable)
        flags |= SDL_WINDOW_RESIZABLE;
    if (s.fullscreen)
        flags |= SDL_WINDOW_FULLSCREEN_DESKTOP;
    return sdl::Get().CreateWindow(s.title.c_str(), SDL_WINDOWPOS_CENTERED, SDL_WINDOWPOS_CENTERED, s.width,
                                   s.height, flags);
}

// Sides from 16 to 16384 pass. One bad side replaces both, so 8x600 opens as 540x960, not as
// 16x600.
WindowSettings Checked(WindowSettings s) {
    if (s.width < 16 || s.width > 16384 || s.height < 16 || s.height > 16384) {
        log::Warning("[Window::Create] size {0}x{1} is not usable; opening 540x960", s.width, s.height);
        s.width = 540;
        s.height = 960;
    }
    return s;
}

}  // namespace

// Releases in reverse order of creation: the pad before its subsystem, the context before its
// window, video last. Null members are skipped, so it also cleans up after a Create that found no
// context.
Window::Impl::~Impl() {
    if (pad)
        sdl::Get().GameControllerClose(pad);
    if (context)
        sdl::Get().GL_DeleteContext(context);
    if (window)
        sdl::Get().DestroyWindow(window);
    if (controllerSubsystem)
        sdl::Get().QuitSubSystem(SDL_INIT_GAMECONTROLLER);
    sdl::Get().QuitSubSystem(SDL_INIT_VIDEO);
}

std::unique_ptr<Window> Window::Create(const WindowSettings& requested) {
    if (!sdl::Load())
        return nullptr;
    WindowSettings settings = Checked(requested);
    // Phones hold the game upright; on desktops the hint is ignored.
    sdl::Get().SetHint(SDL_HINT_ORIENTATIONS, "Portrait PortraitUpsideDown");
    // A finger must count once: touches come as touch events only, never also as the mouse.
    sdl::Get().SetHint(SDL_HINT_MOUSE_TOUCH_EVENTS, "0");
    if (sdl::Get().InitSubSystem(SDL_INIT_VIDEO) != 0) {
        log::Error("[Window::Create] no video driver: {0}", sdl::Get().GetError());
        return nullptr;
    }
    // Made only once video has started, because the destructor always quits that subsystem. From
    // here on an early return cleans up through impl.
    auto impl = std::make_unique<Impl>();
    // Gamepads are optional: on failure the flag stays false, OpenFirstPad does nothing and the
    // destructor skips the matching quit.
    impl->controllerSubsystem = sdl::Get().InitSubSystem(SDL_INIT_GAMECONTROLLER) == 0;

    const ContextAttempt attempts[] = {
        {SDL_GL_CONTEXT_PROFILE_ES, 3, 0, true, "OpenGL ES 3.0"},
        {SDL_GL_CONTEXT_PROFILE_CORE, 3, 3, false, "OpenGL 3.3 core"},
    };
    std::string failures;
    for (const ContextAttempt& attempt : attempts) {
        if (attempt.embedded && settings.desktopGl)
            continue;
        // Some drivers fix the pixel format with the window, so each attempt gets a fresh window.
        SDL_Window* window = OpenWindow(settings, attempt);
        if (!window) {
            failures += std::string(attempt.name) + ": window: " + sdl::Get().GetError() + "; ";
            continue;
        }
        SDL_GLContext context = sdl::Get().GL_CreateContext(window);
        if (!context) {
            // The error is read before DestroyWindow, since a later SDL call may replace it.
            failures += std::string(attempt.name) + ": " + sdl::Get().GetError() + "; ";
            sdl::Get().DestroyWindow(window);
            continue;
        }
        impl->window = window;
        impl->context = context;
        impl->embedded = attempt.embedded;
        break;
    }
    if (!impl->context) {
        log::Error("[Window::Create] no GL context could be created ({0}video driver {1})", failures,
                   sdl::Get().GetCurrentVideoDriver() ? sdl::Get().GetCurrentVideoDriver() : "none");
        return nullptr;
    }
    // This and glGetString act on the current context, which GL_CreateContext has just set.
    // Missing vsync does not stop the window, and it is logged only if it was asked for.
    if (sdl::Get().GL_SetSwapInterval(settings.vsync ? 1 : 0) != 0 && settings.vsync)
        log::Info("[Window::Create] vsync is not available here: {0}", sdl::Get().GetError());

    using GetString = const unsigned char* (*)(unsigned);
    auto getString = reinterpret_cast<GetString>(sdl::Get().GL_GetProcAddress("glGetString"));
    const unsigned char* version = getString ? getString(0x1F02 /* GL_VERSION */) : nullptr;
    impl->glVersion = version ? reinterpret_cast<const char*>(version) : "unknown";
    log::Info("[Window::Create] {0}x{1} window, {2} on video driver {3}", settings.width, settings.height,
              impl->glVersion, sdl::Get().GetCurrentVideoDriver());
    impl->OpenFirstPad();
    return std::unique_ptr<Window>(new Window(std::move(impl)));
}

Window::Window(std::unique_ptr<Impl> impl) : impl_(std::move(impl)) {}
// Defaulted here because unique_ptr needs the complete Impl to delete it.
Window::~Window() = default;

// Pixels of the drawable, not window units: on a display scaled by 2, a 540 wide window can report
// 1080.
int Window::Width() const {
    int w = 0, h = 0;
    sdl::Get().GL_GetDrawableSize(impl_->window, &w, &h);
    return w;
}

int Window::Height() const {
    int w = 0, h = 0;
    sdl::Get().GL_GetDrawableSize(impl_->window, &w, &h);
    return h;
}

bool Window::IsEmbeddedGl() const {
    return impl_->embedded;
}
const std::string& Window::GlVersion() const {
    return impl_->glVersion;
}

// Each of these setters replaces the earlier callback; an empty function turns it off, as Handle
// and UpdatePause test for one before they call.
void Window::SetPauseCallback(std::function<void(bool)> callback) {
    impl_->onPause = std::move(callback);
}
void Window::SetQuitCallback(std::function<void()> callback) {
    impl_->onQuit = std::move(callback);
}
void Window::SetPointerCallback(std::function<void(const PointerEvent&)> callback) {
    impl_->onPointer = std::move(callback);
}
void Window::SetKeyCallback(std::function<void(const KeyEvent&)> callback) {
    impl_->onKey = std::move(callback);
}
void Window::SetTextCallback(std::function<void(const std::string&)> callback) {
    impl_->onText = std::move(callback);
}
// The flag mutes the jump and submit axes in FeedAxes, while the SDL call decides whether text
// events arrive, so both change together.
void Window::SetTextInput(bool on) {
    impl_->textInput = on;
    if (on)
        sdl::Get().StartTextInput();
    else
        sdl::Get().StopTextInput();
}

bool Window::FrameOverlayVisible() const {
    return impl_->overlayVisible;
}
void Window::SetFrameOverlayVisible(bool visible) {
    impl_->overlayVisible = visible;
}

void Window::SetScreenSaverEnabled(bool enabled) {
    if (enabled)
        sdl::Get().EnableScreenSaver();
    else
        sdl::Get().DisableScreenSaver();
}

bool Window::HasGamepad() const {
    return impl_->pad != nullptr;
}

// Returns false without a pad, for a duration of 0 or less, or when SDL refuses. Strength is
// clamped to 0..1 and scaled to 16 bits for both motors: 0.5 gives 32767 and 2.0 gives 65535.
bool Window::Rumble(float strength, int milliseconds) {
    if (!impl_->pad || milliseconds <= 0)
        return false;
    auto level = static_cast<Uint16>(std::clamp(strength, 0.0f, 1.0f) * 65535.0f);
    return sdl::Get().GameControllerRumble(impl_->pad, level, level, static_cast<Uint32>(milliseconds)) == 0;
}

void Window::SwapBuffers() {
    sdl::Get().GL_SwapWindow(impl_->window);
}

// Drains the whole queue before feeding the axes once, so Input gets the state left by the last
// event.
void Window::PollEvents(Input& input) {
    SDL_Event e;
    while (sdl::Get().PollEvent(&e)) impl_->Handle(e, input);
    impl_->FeedAxes(input);
}

// Keeps at most one pad. A controller that fails to open is passed over for the next; if none
// opens, pad stays null and the next device-added event tries again.
void Window::Impl::OpenFirstPad() {
    if (pad || !controllerSubsystem)
        return;
    for (int i = 0; i < sdl::Get().NumJoysticks(); ++i) {
        if (!sdl::Get().IsGameController(i))
            continue;
        pad = sdl::Get().GameControllerOpen(i);
        if (pad) {
            log::Info("[Window] gamepad connected: {0}",
                      sdl::Get().GameControllerName(pad) ? sdl::Get().GameControllerName(pad) : "unnamed");
            return;
        }
    }
}

void Window::Impl::FeedAxes(Input& input) const {
    // Presses of the mouse and fingers go to the UI canvas, where only a hold area drives. The space bar
    // and the pad's south button drive directly, except while text is typed into a field.
    input.SetAxisSource(axes::Jump, axes::SourceKeyboard, keySpace && !textInput ? 1.0f : 0.0f);
    input.SetAxisSource(axes::Jump, axes::SourceGamepad, padSouth && !textInput ? 1.0f : 0.0f);
    input.SetAxisSource(axes::Submit, axes::SourceKeyboard, keySubmit && !textInput ? 1.0f : 0.0f);
    input.SetAxisSource(axes::Submit, axes::SourceGamepad, padSubmit && !textInput ? 1.0f : 0.0f);
    input.SetAxisSource(axes::Horizontal, axes::SourceKeyboard,
                        (keyRight ? 1.0f : 0.0f) - (keyLeft ? 1.0f : 0.0f));
    // Hides the member pad, which is the controller handle. The stick wins when it is outside its
    // dead zone; otherwise the d-pad gives -1, 0 or 1, with left and right together cancelling
    // out.
    float pad = padStickX;
    if (pad == 0.0f)
        pad = (padRight ? 1.0f : 0.0f) - (padLeft ? 1.0f : 0.0f);
    input.SetAxisSource(axes::Horizontal, axes::SourceGamepad, pad);
}

// The flags must be cleared as well as Input: FeedAxes runs after the events of the same poll and
// would otherwise put the old holds back.
void Window::Impl::ReleaseDevices(Input& input) {
    keySpace = keyLeft = keyRight = false;
    padSouth = padLeft = padRight = false;
    keySubmit = padSubmit = false;
    padStickX = 0;
    input.ReleaseAll();
}

// Folds focus and minimising into one state and reports only its changes. Focus lost, then
// minimised, gives one onPause(true); restoring alone changes nothing, and onPause(false) follows
// when focus returns. Devices are released before the callback runs.
void Window::Impl::UpdatePause(Input& input) {
    bool nowPaused = minimised || !focused;
    if (nowPaused == paused)
        return;
    paused = nowPaused;
    // Nothing may stay held across a pause: the player lets go while the game is away.
    if (paused)
        ReleaseDevices(input);
    if (onPause)
        onPause(paused);
}

void Window::Impl::Handle(const SDL_Event& e, Input& input) {
    int w = 0, h = 0, ww = 0, wh = 0;
    // Mouse positions come in window units, while pointer events use drawable pixels: x 270 in a
    // 540 wide window with 1080 pixels becomes 540. The sizes are asked for each time because the
    // window can be resized; a zero size leaves the value unscaled.
    auto toDrawable = [&](float x, float y, float& ox, float& oy) {
        sdl::Get().GL_GetDrawableSize(window, &w, &h);
        sdl::Get().GetWindowSize(window, &ww, &wh);
        ox = ww > 0 ? x * static_cast<float>(w) / static_cast<float>(ww) : x;
        oy = wh > 0 ? y * static_cast<float>(h) / static_cast<float>(wh) : y;
    };
    auto pointer = [&](PointerEvent::Kind kind, long long id, float x, float y) {
        if (onPointer)
            onPointer(PointerEvent{kind, id, x, y});
    };

    switch (e.type) {
        case SDL_QUIT:
            if (onQuit)
                onQuit();
            break;
        case SDL_APP_WILLENTERBACKGROUND:
            minimised = true;
            UpdatePause(input);
            break;
        case SDL_APP_DIDENTERFOREGROUND:
            minimised = false;
            UpdatePause(input);
            break;
        case SDL_WINDOWEVENT:
            switch (e.window.event) {
                case SDL_WINDOWEVENT_FOCUS_LOST:
                    focused = false;
                    break;
                case SDL_WINDOWEVENT_FOCUS_GAINED:
                    focused = true;
                    break;
                case SDL_WINDOWEVENT_MINIMIZED:
                case SDL_WINDOWEVENT_HIDDEN:
                    minimised = true;
                    break;
                case SDL_WINDOWEVENT_RESTORED:
                case SDL_WINDOWEVENT_SHOWN:
                    minimised = false;
                    break;
                // SDL also sends SDL_QUIT when the last window closes, so onQuit may run twice for
                // one close and has to bear that.
                case SDL_WINDOWEVENT_CLOSE:
                    if (onQuit)
                        onQuit();
                    break;
                default:
                    break;
            }
            UpdatePause(input);
            break;
        case SDL_MOUSEBUTTONDOWN:
        case SDL_MOUSEBUTTONUP: {
            // Only the left button acts as a pointer. Mouse events made from touches are dropped
            // because the finger cases below report those touches.
            if (e.button.which == SDL_TOUCH_MOUSEID || e.button.button != SDL_BUTTON_LEFT)
                break;
            bool down = e.type == SDL_MOUSEBUTTONDOWN;
            float x, y;
            toDrawable(static_cast<float>(e.button.x), static_cast<float>(e.button.y), x, y);
            pointer(down ? PointerEvent::Kind::Down : PointerEvent::Kind::Up, 0, x, y);
            break;
        }
        case SDL_MOUSEMOTION: {
            if (e.motion.which == SDL_TOUCH_MOUSEID)
                break;
            float x, y;
            toDrawable(static_cast<float>(e.motion.x), static_cast<float>(e.motion.y), x, y);
            pointer(PointerEvent::Kind::Move, 0, x, y);
            break;
        }
        case SDL_FINGERDOWN:
        case SDL_FINGERUP:
        case SDL_FINGERMOTION: {
            // Finger positions are fractions of the window, so they scale by the drawable size
            // directly: 0.5 of 1080 pixels is 540.
            sdl::Get().GL_GetDrawableSize(window, &w, &h);
            float x = e.tfinger.x * static_cast<float>(w), y = e.tfinger.y * static_cast<float>(h);
            // Finger ids are small integers per touch device; keep them apart from the mouse (id 0).
            long long id = static_cast<long long>(e.tfinger.fingerId) + 1;
            if (e.type == SDL_FINGERDOWN) {
                pointer(PointerEvent::Kind::Down, id, x, y);
            } else if (e.type == SDL_FINGERUP) {
                pointer(PointerEvent::Kind::Up, id, x, y);
            } else {
                pointer(PointerEvent::Kind::Move, id, x, y);
            }
            break;
        }
        case SDL_KEYDOWN:
        case SDL_KEYUP: {
            bool down = e.type == SDL_KEYDOWN;
            SDL_Keycode key = e.key.keysym.sym;
            // A submit is decided at the first press, and repeats are ignored. If Return closes a
            // text field, keySubmit was set false while typing, and repeats of the held key cannot
            // turn it on afterwards. The three keys share one flag, so releasing any of them
            // clears it.
            if (key == SDLK_SPACE || key == SDLK_RETURN || key == SDLK_KP_ENTER) {
                if (!down)
                    keySubmit = false;
                else if (!e.key.repeat)
                    keySubmit = !textInput;
            }
            switch (key) {
                case SDLK_SPACE:
                    keySpace = down;
                    break;
                case SDLK_LEFT:
                case SDLK_a:
                    keyLeft = down;
                    break;
                case SDLK_RIGHT:
                case SDLK_d:
                    keyRight = down;
                    break;
                case SDLK_F3:
                    if (down && !e.key.repeat)
                        overlayVisible = !overlayVisible;
                    break;
                default:
                    break;
            }
            if (onKey)
                onKey(KeyEvent{sdl::Get().GetKeyName(key), down});
            break;
        }
        case SDL_TEXTINPUT:
            if (onText)
                onText(e.text.text);
            break;
        case SDL_CONTROLLERDEVICEADDED:
            OpenFirstPad();
            break;
        case SDL_CONTROLLERDEVICEREMOVED:
            // For a removal, which holds a joystick instance id, not a device index as for an
            // added device, so it is compared with the open pad's id. The held state is cleared so
            // that a lost pad cannot keep an axis on; then another connected pad is tried.
            if (pad &&
                sdl::Get().JoystickInstanceID(sdl::Get().GameControllerGetJoystick(pad)) == e.cdevice.which) {
                sdl::Get().GameControllerClose(pad);
                pad = nullptr;
                padSouth = padLeft = padRight = padSubmit = false;
                padStickX = 0;
                OpenFirstPad();
            }
            break;
        case SDL_CONTROLLERBUTTONDOWN:
        case SDL_CONTROLLERBUTTONUP: {
            bool down = e.type == SDL_CONTROLLERBUTTONDOWN;
            if (e.cbutton.button == SDL_CONTROLLER_BUTTON_A) {
                padSouth = down;
                // Decided at the press too, so a press made while typing does not turn into a
                // submit when the field closes.
                padSubmit = down && !textInput;
            }
            if (e.cbutton.button == SDL_CONTROLLER_BUTTON_DPAD_LEFT)
                padLeft = down;
            if (e.cbutton.button == SDL_CONTROLLER_BUTTON_DPAD_RIGHT)
                padRight = down;
            break;
        }
        case SDL_CONTROLLERAXISMOTION:
            if (e.caxis.axis == SDL_CONTROLLER_AXIS_LEFTX) {
                // Raw values run from -32768 to 32767, so full left is slightly past -1 and the
                // min below caps it.
                float v = static_cast<float>(e.caxis.value) / 32767.0f;
                // Rescale past the dead zone so a resting stick reads 0 and a full push reads 1.
                float m = std::fabs(v);
                // A raw 16384 is about 0.5, which gives (0.5 - 0.2) / 0.8 = 0.375; copysign puts
                // the direction back.
                padStickX = m < StickDeadZone
                                ? 0.0f
                                : std::copysign(std::min(1.0f, (m - StickDeadZone) / (1 - StickDeadZone)), v);
            }
            break;
        default:
            break;
    }
}

}  // namespace platform
