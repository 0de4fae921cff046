// Timers on the engine's virtual clock, with main-thread dispatch awake.
#pragma once

#include <gtest/gtest.h>

#include "MainThreadManager.h"
#include "framework_fixture.h"

namespace framework_test {

// Timers on the engine's virtual clock; Advance runs the ticks on worker threads, Update delivers them.
class Timers : public CleanFramework {
protected:
    Timers() { mainThread.Awake(); }
    // Moves the clock by `seconds` and runs one main-thread pass.
    void Frame(double seconds) {
        engine.Advance(seconds);
        mainThread.Update();
    }

    HeadlessEngine engine;
    MainThreadManager mainThread;
};

}  // namespace framework_test
