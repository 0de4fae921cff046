/*
 * Folds a list of conditions into one answer and lets that list change while it is being walked.
 * Invoke holds a second reference to the list, and Writable, which both operators go through,
 * copies a list that is shared. No list exists until the first condition is added.
 */
#include "MultiPredicate.h"

#include <stdexcept>
#include <string>

bool MultiPredicate::Invoke() const {
    // Starts from the neutral value: true for And, false for Or.
    bool result = _operation != Operation::Or;
    if (!_checkers)
        return result;
    std::shared_ptr<const std::vector<Condition>> snapshot = _checkers;
    for (const Condition& condition : *snapshot) {
        // Called before the switch, since && or || would skip it once the result is settled.
        bool value = condition();
        switch (_operation) {
            case Operation::And:
                result = result && value;
                break;
            case Operation::Or:
                result = result || value;
                break;
            default:
                throw std::out_of_range("[MultiPredicate::Invoke] unknown operation " +
                                        std::to_string(static_cast<int32_t>(_operation)));
        }
    }
    return result;
}

MultiPredicate& MultiPredicate::operator+=(Condition condition) {
    if (condition)
        Writable().push_back(std::move(condition));
    return *this;
}

MultiPredicate& MultiPredicate::operator-=(const Condition& condition) {
    if (!_checkers)
        return *this;
    for (size_t i = 0; i < _checkers->size(); ++i) {
        if ((*_checkers)[i] == condition) {
            // Writable may swap in a copy, so the position is kept as an index, which stays valid
            // where an iterator would not.
            auto& list = Writable();
            list.erase(list.begin() + static_cast<std::ptrdiff_t>(i));
            break;
        }
    }
    return *this;
}

std::vector<MultiPredicate::Condition>& MultiPredicate::Writable() {
    if (!_checkers)
        _checkers = std::make_shared<std::vector<Condition>>();
    else if (_checkers.use_count() > 1)
        _checkers = std::make_shared<std::vector<Condition>>(*_checkers);
    return *_checkers;
}
