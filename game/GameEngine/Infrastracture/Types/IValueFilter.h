#pragma once

namespace GameEngine::Infrastracture::Types {

/// Replaces every value passed to Value<T>::Set before it is compared and stored. One filter may serve
/// several values, so implementations keep no per-value state.
template <class T>
class IValueFilter {
public:
    virtual ~IValueFilter() = default;
    /// The value to store in place of `newValue`.
    virtual T CheckValue(T newValue) = 0;
};

}  // namespace GameEngine::Infrastracture::Types
