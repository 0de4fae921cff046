// One yes-or-no answer combined from conditions that different parts of the game contribute.
#pragma once

#include <cstdint>
#include <memory>
#include <vector>

#include "GameEngine/Infrastracture/Types/Delegate.h"

/// `And` or `Or` over an ordered list of conditions.
///
/// Invoke calls every condition, in list order, on every call, even once the answer is settled (no
/// short-circuit), so conditions with side effects see every call. Conditions are identified as
/// Delegates are: one built again from the same object and member function subtracts the entry. A
/// condition added or removed by a condition during Invoke takes part from the next Invoke.
/// Main thread only.
class MultiPredicate {
public:
    enum class Operation : int32_t { And = 0, Or = 1 };
    using Condition = GameEngine::Infrastracture::Types::Delegate<bool()>;

    explicit MultiPredicate(Operation operation) : _operation(operation) {}

    /// True for an empty `And`, false for an empty `Or`. An operation outside the two throws
    /// std::out_of_range when the first condition is reached.
    bool Invoke() const;

    /// Appends `condition` (also when it is already there); an absent condition changes nothing.
    MultiPredicate& operator+=(Condition condition);
    /// Removes the first occurrence of `condition`, if any.
    MultiPredicate& operator-=(const Condition& condition);
    /// As += and -=: they change `mp` itself and yield it.
    friend MultiPredicate& operator+(MultiPredicate& mp, Condition condition) {
        return mp += std::move(condition);
    }
    friend MultiPredicate& operator-(MultiPredicate& mp, const Condition& condition) {
        return mp -= condition;
    }

    Operation GetOperation() const { return _operation; }
    size_t Count() const { return _checkers ? _checkers->size() : 0; }

private:
    std::vector<Condition>& Writable();

    const Operation _operation;
    std::shared_ptr<std::vector<Condition>> _checkers;  // copied on write while an Invoke walks it
};
