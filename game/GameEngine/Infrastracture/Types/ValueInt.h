#pragma once

#include <cstdint>
#include <memory>

#include "GameEngine/Infrastracture/Types/Value.h"

namespace GameEngine::Infrastracture::Types {

/// A Value<int32_t> whose arithmetic changes it in place.
///
/// `x + n`, `x - n`, `x * n`, `x / n`, `++x`, `x++` (and the compound forms) compute from the current
/// value, apply the result with Set (not silent: the filter runs and listeners are told) and yield this
/// very object, not a copy. Results saturate at the 32-bit bounds instead of wrapping; division
/// truncates toward zero and a divisor of 0 gives 0. Comparisons read the current values; there are
/// no >= and <=, and the conversions to int and float are explicit so that none is made up through them.
class ValueInt final : public Value<int32_t> {
public:
    explicit ValueInt(int32_t initialValue = 0, std::shared_ptr<Filter> filter = nullptr)
        : Value<int32_t>(initialValue, std::move(filter)) {}

    ValueInt& operator+=(int32_t n);
    ValueInt& operator-=(int32_t n);
    ValueInt& operator*=(int32_t n);
    ValueInt& operator/=(int32_t n);
    ValueInt& operator++();
    ValueInt& operator--();
    /// Unlike the built-in postfix forms these yield the changed object itself.
    ValueInt& operator++(int);
    ValueInt& operator--(int);

    friend ValueInt& operator+(ValueInt& v, int32_t n) { return v += n; }
    friend ValueInt& operator-(ValueInt& v, int32_t n) { return v -= n; }
    friend ValueInt& operator*(ValueInt& v, int32_t n) { return v *= n; }
    friend ValueInt& operator/(ValueInt& v, int32_t n) { return v /= n; }

    friend bool operator==(const ValueInt& a, const ValueInt& b) { return a.Get() == b.Get(); }
    friend bool operator<(const ValueInt& a, const ValueInt& b) { return a.Get() < b.Get(); }
    friend bool operator>(const ValueInt& a, const ValueInt& b) { return a.Get() > b.Get(); }
    friend bool operator==(const ValueInt& a, int32_t n) { return a.Get() == n; }
    friend bool operator<(const ValueInt& a, int32_t n) { return a.Get() < n; }
    friend bool operator>(const ValueInt& a, int32_t n) { return a.Get() > n; }
    bool operator<=(const ValueInt&) const = delete;
    bool operator>=(const ValueInt&) const = delete;
    bool operator<=(int32_t) const = delete;
    bool operator>=(int32_t) const = delete;

    explicit operator int32_t() const { return Get(); }
    explicit operator float() const { return static_cast<float>(Get()); }

    /// False for nullptr; otherwise whether the current values are equal.
    bool Equals(const ValueInt* other) const { return other && other->Get() == Get(); }
    /// The current value.
    int32_t GetHashCode() const { return Get(); }

    /// Saturating 32-bit arithmetic as the operators use it.
    static int32_t SaturatingAdd(int32_t a, int32_t b);
    static int32_t SaturatingSub(int32_t a, int32_t b);
    static int32_t SaturatingMul(int32_t a, int32_t b);
    static int32_t SaturatingDiv(int32_t a, int32_t b);
};

}  // namespace GameEngine::Infrastracture::Types
