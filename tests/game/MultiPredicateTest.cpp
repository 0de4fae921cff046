/*
 * Checks how a MultiPredicate combines bool delegates under And or Or, and how entries are added
 * and removed. The conditions count their calls, so the tests see both the combined answer and
 * which delegates ran. Delegates are bound to local Condition objects, which must stay in place
 * while the predicate can still call them.
 */
#include <gtest/gtest.h>

#include <stdexcept>
#include <vector>

#include "MultiPredicate.h"

namespace {

using GameEngine::Infrastracture::Types::MakeDelegate;

// A condition with a fixed answer that counts its calls.
struct Condition {
    bool answer = false;
    int calls = 0;
    bool Check() {
        ++calls;
        return answer;
    }
};

TEST(MultiPredicate, CombinesEveryConditionWithoutShortCircuit) {
    struct Case {
        MultiPredicate::Operation op;
        std::vector<bool> answers;
        bool expected;
    };
    using Op = MultiPredicate::Operation;
    // With no conditions And gives true and Or gives false. The mixed cases put the deciding
    // answer first, where a short circuit would skip the second call.
    const Case cases[] = {
        {Op::And, {}, true},           {Op::Or, {}, false},           {Op::And, {false, true}, false},
        {Op::Or, {true, false}, true}, {Op::And, {true, true}, true}, {Op::Or, {false, false}, false},
    };
    for (const Case& c : cases) {
        // The vector gets its full size up front, because growing it later would move the
        // conditions that the delegates point to.
        std::vector<Condition> conditions(c.answers.size());
        MultiPredicate mp(c.op);
        for (size_t i = 0; i < conditions.size(); ++i) {
            conditions[i].answer = c.answers[i];
            mp += MakeDelegate(&conditions[i], &Condition::Check);
        }
        EXPECT_EQ(mp.Invoke(), c.expected);
        for (const Condition& condition : conditions)
            EXPECT_EQ(condition.calls, 1);  // settled answers still call
    }
}

TEST(MultiPredicate, AddingTwiceAndSubtractingOnceLeavesOneEntry) {
    Condition c{true};
    MultiPredicate mp(MultiPredicate::Operation::And);
    MultiPredicate& same = mp + MakeDelegate(&c, &Condition::Check);
    EXPECT_EQ(&same, &mp);
    mp += MakeDelegate(&c, &Condition::Check);
    mp -= MakeDelegate(&c, &Condition::Check);  // built again from the same object and member
    ASSERT_EQ(mp.Count(), 1u);

    mp.Invoke();
    EXPECT_EQ(c.calls, 1);

    Condition never;
    // Both + and - change the predicate itself. Subtracting a delegate that was never added leaves
    // the count at 1.
    mp - MakeDelegate(&never, &Condition::Check);
    EXPECT_EQ(mp.Count(), 1u);
}

TEST(MultiPredicate, AnOperationOutsideTheTwoFailsAtTheFirstCondition) {
    Condition c{true};
    MultiPredicate mp(static_cast<MultiPredicate::Operation>(7));
    EXPECT_NO_THROW(mp.Invoke());  // no condition reached yet
    mp += MakeDelegate(&c, &Condition::Check);
    EXPECT_THROW(mp.Invoke(), std::out_of_range);
}

}  // namespace
