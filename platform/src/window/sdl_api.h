// The windowing library's functions, opened when the first window is made: a headless run never maps
// it, nor the display, input and sound libraries it pulls in behind it.
#pragma once

#include <SDL2/SDL.h>

namespace platform::sdl {

// Every function of the library the platform calls.
#define HOLDRACE_SDL_FUNCTIONS(X) \
    X(CreateWindow)               \
    X(DestroyWindow)              \
    X(DisableScreenSaver)         \
    X(EnableScreenSaver)          \
    X(GameControllerClose)        \
    X(GameControllerGetJoystick)  \
    X(GameControllerName)         \
    X(GameControllerOpen)         \
    X(GameControllerRumble)       \
    X(GetCurrentVideoDriver)      \
    X(GetError)                   \
    X(GetKeyName)                 \
    X(GetWindowSize)              \
    X(GL_CreateContext)           \
    X(GL_DeleteContext)           \
    X(GL_GetDrawableSize)         \
    X(GL_GetProcAddress)          \
    X(GL_ResetAttributes)         \
    X(GL_SetAttribute)            \
    X(GL_SetSwapInterval)         \
    X(GL_SwapWindow)              \
    X(InitSubSystem)              \
    X(IsGameController)           \
    X(JoystickInstanceID)         \
    X(NumJoysticks)               \
    X(PollEvent)                  \
    X(QuitSubSystem)              \
    X(SetHint)                    \
    X(StartTextInput)             \
    X(StopTextInput)

struct Api {
#define HOLDRACE_SDL_POINTER(name) decltype(&::SDL_##name) name = nullptr;
    HOLDRACE_SDL_FUNCTIONS(HOLDRACE_SDL_POINTER)
#undef HOLDRACE_SDL_POINTER
};

/// Opens the library and finds every function, once per process; nullptr (with the reason logged, the
/// first time) where the library or one of its functions is missing.
const Api* Load();

/// The opened library. Only after Load() returned it.
const Api& Get();

}  // namespace platform::sdl
