/*
 * Checks what makes two delegates equal: the function they point to, the construction they were
 * copied from, or calling nothing.
 */
#include <gtest/gtest.h>

#include <functional>

#include "GameEngine/Infrastracture/Types/Delegate.h"

namespace {

using namespace GameEngine::Infrastracture::Types;

TEST(Delegates, CallablesAndFreeFunctionsCompareByTheIdentityOfWhatTheyCall) {
    struct Local {
        static void F() {}
        static void G() {}
    };
    Delegate<void()> f(&Local::F), f2(&Local::F), g(&Local::G);
    EXPECT_EQ(f, f2);
    EXPECT_FALSE(f == g);

    auto body = [] {};
    Delegate<void()> l1(body), l2(body);
    // A copy keeps the identity of its source, so l1 equals l1Copy, while l2 differs although it
    // wraps the same lambda.
    Delegate<void()> l1Copy = l1;
    EXPECT_EQ(l1, l1Copy);
    EXPECT_FALSE(l1 == l2);  // two delegates made from callables are two listeners

    EXPECT_FALSE(static_cast<bool>(Delegate<void()>(std::function<void()>{})));
    EXPECT_EQ(Delegate<void()>(), Delegate<void()>(nullptr));
}

}  // namespace
