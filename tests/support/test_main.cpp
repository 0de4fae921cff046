#include <gtest/gtest.h>

#include "platform/log.h"

int main(int argc, char** argv) {
    ::testing::InitGoogleTest(&argc, argv);
    // Tests read the log through captures; keep the console for errors so failures stay readable.
    platform::log::SetConsoleLevel(platform::LogLevel::Error);
    return RUN_ALL_TESTS();
}
