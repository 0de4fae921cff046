/*
 * Binds SDL at run time instead of at link time. Load() opens the shared library once, looks up
 * each listed function by name and fills the shared table only when none is missing. Get() hands
 * out that table without a check, so its pointers stay null until Load() has succeeded.
 */
#include "window/sdl_api.h"

#include <dlfcn.h>

#include <mutex>
#include <string>

#include "platform/log.h"

namespace platform::sdl {
namespace {

// The runtime name of the library's stable interface (version 2.0.x, any patch level).
constexpr const char* LibraryName = "libSDL2-2.0.so.0";

Api g_api;
const Api* g_loaded = nullptr;

const Api* Open() {
    void* library = dlopen(LibraryName, RTLD_NOW | RTLD_LOCAL);
    if (!library) {
        // dlerror() clears its message as it is read, so it is called once and the result kept for
        // the null check.
        const char* why = dlerror();
        log::Error("[Window] the windowing library {0} cannot be opened: {1}", LibraryName,
                   why ? why : "unknown reason");
        return nullptr;
    }
    Api api;
    std::string missing;
#define HOLDRACE_SDL_FIND(name)                                                    \
    api.name = reinterpret_cast<decltype(api.name)>(dlsym(library, "SDL_" #name)); \
    if (!api.name)                                                                 \
        missing += (missing.empty() ? "SDL_" : ", SDL_") + std::string(#name);
    HOLDRACE_SDL_FUNCTIONS(HOLDRACE_SDL_FIND)
#undef HOLDRACE_SDL_FIND
    if (!missing.empty()) {
        log::Error("[Window] the windowing library {0} lacks {1}", LibraryName, missing);
        dlclose(library);
        return nullptr;
    }
    g_api = api;  // the library stays open for the life of the process
    return &g_api;
}

}  // namespace

const Api* Load() {
    static std::once_flag once;
    std::call_once(once, [] { g_loaded = Open(); });
    return g_loaded;
}

const Api& Get() {
    return g_api;
}

}  // namespace platform::sdl
