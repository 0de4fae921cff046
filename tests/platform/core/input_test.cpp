// Named axes: the strongest source wins, and a block (a full-screen ad) silences every axis for its length
// without forgetting what the sources feed.
#include <gtest/gtest.h>

#include "platform/input.h"

namespace platform {
namespace {

TEST(Input, ABlockReadsEveryAxisAsZeroAndWhatTheSourcesFeedCountsAgainAfterIt) {
    Input input;
    input.SetAxisSource("Jump", "keyboard", 1);
    input.SetAxisSource("Horizontal", "gamepad", -0.5f);
    input.SetAxesBlocked(true);
    EXPECT_EQ(input.GetAxis("Jump"), 0);
    EXPECT_EQ(input.GetAxis("Horizontal"), 0);
    input.SetAxisSource("Horizontal", "keyboard", 0.8f);  // pressed while blocked
    EXPECT_EQ(input.GetAxis("Horizontal"), 0);
    input.SetAxesBlocked(false);
    EXPECT_EQ(input.GetAxis("Jump"), 1) << "the key still held drives again";
    EXPECT_FLOAT_EQ(input.GetAxis("Horizontal"), 0.8f) << "the strongest source, as ever";
}

}  // namespace
}  // namespace platform
