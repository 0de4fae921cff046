/*
 * Fills the table of GL function pointers by name through a look-up function from the caller, and
 * picks the GLSL header that fits the context.
 */
#include "render/gl.h"

namespace platform::gl {

bool Functions::Load(void* (*getProc)(const char*), std::string& missing) {
#define HOLDRACE_GL_LOAD(type, name)                    \
    name = reinterpret_cast<type>(getProc("gl" #name)); \
    if (!name) {                                        \
        missing = "gl" #name;                           \
        return false;                                   \
    }
    // The expansion returns at the first null pointer, leaving later entries unloaded.
    HOLDRACE_GL_FUNCTIONS(HOLDRACE_GL_LOAD)
#undef HOLDRACE_GL_LOAD
    return true;
}

const char* Functions::ShaderPreamble() const {
    return embedded ? "#version 300 es\nprecision highp float;\nprecision highp int;\n"
                    : "#version 330 core\n";
}

}  // namespace platform::gl
