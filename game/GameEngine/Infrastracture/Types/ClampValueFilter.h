#pragma once

#include "GameEngine/Extensions/ComparableExtensions.h"
#include "GameEngine/Infrastracture/Types/IValueFilter.h"

namespace GameEngine::Infrastracture::Types {

/// Limits values to [minValue, maxValue] with ComparableExtensions::Clamp (so a reversed range follows
/// Clamp's rule).
template <class T>
class ClampValueFilter final : public IValueFilter<T> {
public:
    ClampValueFilter(T minValue, T maxValue) : _minValue(minValue), _maxValue(maxValue) {}

    T CheckValue(T newValue) override {
        return Extensions::ComparableExtensions::Clamp(newValue, _minValue, _maxValue);
    }

private:
    const T _minValue;
    const T _maxValue;
};

}  // namespace GameEngine::Infrastracture::Types
