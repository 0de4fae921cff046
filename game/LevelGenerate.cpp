/*
 * Hands LevelGenerate to the component macro with an empty body.
 */
#include "LevelGenerate.h"

#include "platform/registry.h"

HOLDRACE_COMPONENT(LevelGenerate, "LevelGenerate") {}
