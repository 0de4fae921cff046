/*
 * Checks the integer form of an observable value: its operators change the object itself and
 * notify, its arithmetic stops at the 32-bit bounds, and its comparisons look at the held number
 * alone. The static Saturating functions are tested directly, then once through an operator
 * together with a filter.
 */
#include <gtest/gtest.h>

#include <climits>
#include <memory>

#include "GameEngine/Infrastracture/Types/ClampValueFilter.h"
#include "GameEngine/Infrastracture/Types/ValueInt.h"

namespace {

using namespace GameEngine::Infrastracture::Types;

std::shared_ptr<IValueFilter<int>> Clamp(int min, int max) {
    return std::make_shared<ClampValueFilter<int>>(min, max);
}

TEST(ValueInt, OperatorsChangeTheObjectInPlaceAndYieldIt) {
    ValueInt x(4);
    int calls = 0;
    x.AddListener([&] { ++calls; });

    ValueInt& y = x + 3;
    EXPECT_EQ(&y, &x);
    EXPECT_EQ(x.Get(), 7);
    EXPECT_EQ(calls, 1);

    x -= 2;
    ++x;
    // Postfix also returns the object itself, not a copy of the old value as with built-in
    // integers.
    ValueInt& post = x++;
    EXPECT_EQ(&post, &x);
    EXPECT_EQ(x.Get(), 7);
    x * 3;
    x / 2;
    EXPECT_EQ(x.Get(), 10);
    // Six operations, six notifications: 4 becomes 7, 5, 6, 7, 21 and 10, which also makes 21 the
    // previous value.
    EXPECT_EQ(calls, 6);
    EXPECT_EQ(x.PrevValue(), 21);
}

TEST(ValueInt, ArithmeticSaturatesAtThe32BitBoundsAndDivisionByZeroGivesZero) {
    struct Case {
        int32_t a, b;
        int32_t add, sub, mul, div;
    };
    const Case cases[] = {
        {INT_MAX, 1, INT_MAX, INT_MAX - 1, INT_MAX, INT_MAX},
        {INT_MIN, 1, INT_MIN + 1, INT_MIN, INT_MIN, INT_MIN},
        {INT_MIN, -1, INT_MIN, INT_MIN + 1, INT_MAX, INT_MAX},
        {-7, 2, -5, -9, -14, -3},  // division truncates toward zero
        {5, 0, 5, 5, 0, 0},
        {65536, 65536, 131072, 0, INT_MAX, 1},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(std::to_string(c.a) + " and " + std::to_string(c.b));
        EXPECT_EQ(ValueInt::SaturatingAdd(c.a, c.b), c.add);
        EXPECT_EQ(ValueInt::SaturatingSub(c.a, c.b), c.sub);
        EXPECT_EQ(ValueInt::SaturatingMul(c.a, c.b), c.mul);
        EXPECT_EQ(ValueInt::SaturatingDiv(c.a, c.b), c.div);
    }
    // The sum must saturate before the filter sees it: a wrapped result would be negative and
    // Clamp would turn it into 0.
    ValueInt money(INT_MAX - 1, Clamp(0, INT_MAX));
    money += 10;
    EXPECT_EQ(money.Get(), INT_MAX);
}

TEST(ValueInt, ComparesByCurrentValue) {
    ValueInt a(5), b(5), c(6);
    EXPECT_TRUE(a == b);
    EXPECT_TRUE(a != c);
    EXPECT_TRUE(c > a);
    EXPECT_TRUE(a < 6);
    EXPECT_TRUE(a == 5);
    EXPECT_EQ(a.GetHashCode(), 5);
    EXPECT_EQ(b.GetHashCode(), 5);
    EXPECT_TRUE(a.Equals(&b));
    EXPECT_FALSE(a.Equals(nullptr));
    EXPECT_EQ(static_cast<float>(c), 6.0f);
}

}  // namespace
