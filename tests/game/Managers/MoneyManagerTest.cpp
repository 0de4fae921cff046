// The balance: clamped at zero and saturating at the top.
#include <gtest/gtest.h>

#include <limits>

#include "EconomyFixture.h"

namespace rules_test {
namespace {

TEST_F(Economy, TheBalanceIsClampedToZeroAndSaturatesAtTheTop) {
    Boot();
    Money().AddMoney(100);
    Money().RemoveMoney(150);
    EXPECT_EQ(Balance(), 0);
    Money().AddMoney(std::numeric_limits<int32_t>::max());
    Money().AddMoney(1000);
    EXPECT_EQ(Balance(), std::numeric_limits<int32_t>::max());
    Money().RemoveMoney(std::numeric_limits<int32_t>::min());  // a negative price cannot wrap either
    EXPECT_EQ(Balance(), std::numeric_limits<int32_t>::max());
}

}  // namespace
}  // namespace rules_test
