// Haptics: every call plays one pattern, with no rate limit.
#include <gtest/gtest.h>

#include "platform/log.h"
#include "rules_fixture.h"

namespace rules_test {
namespace {

TEST_F(RulesTest, EveryVibrationCallPlaysOneHapticEvenInQuickSuccession) {
    Boot();
    auto& vibrations = Manager<Managers::VibrationsManager>();
    // The capture starts after the boot, so lines logged while booting stay out of the comparison.
    platform::log::Capture log;
    for (int i = 0; i < 3; ++i) {
        vibrations.VibrateMedium();
        vibrations.VibrateFailure();
    }
    // No frame runs between the calls, so no game time passes. Comparing the whole list also
    // catches a missing, extra or reordered pattern.
    EXPECT_EQ(
        log.Texts(platform::LogLevel::Info),
        (std::vector<std::string>{"[Haptics] MediumImpact", "[Haptics] Failure", "[Haptics] MediumImpact",
                                  "[Haptics] Failure", "[Haptics] MediumImpact", "[Haptics] Failure"}));
}

}  // namespace
}  // namespace rules_test
