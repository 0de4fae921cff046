/*
 * Gives an integer value arithmetic that stops at the int32_t limits instead of overflowing.
 * Compound operators compute in 64 bits, clamp, and hand the result to Set. Increments and
 * decrements go through += and -=.
 */
#include "GameEngine/Infrastracture/Types/ValueInt.h"

#include <algorithm>
#include <limits>

namespace GameEngine::Infrastracture::Types {
namespace {

int32_t Saturate(int64_t v) {
    return static_cast<int32_t>(
        std::clamp<int64_t>(v, std::numeric_limits<int32_t>::min(), std::numeric_limits<int32_t>::max()));
}

}  // namespace

int32_t ValueInt::SaturatingAdd(int32_t a, int32_t b) {
    // Widening before the addition keeps the true sum: 2147483647 + 1 becomes 2147483648, then
    // clamps to 2147483647.
    return Saturate(int64_t{a} + b);
}
int32_t ValueInt::SaturatingSub(int32_t a, int32_t b) {
    return Saturate(int64_t{a} - b);
}
int32_t ValueInt::SaturatingMul(int32_t a, int32_t b) {
    return Saturate(int64_t{a} * b);
}
// The lowest value divided by -1 is 2^31, one past the top: it saturates like every other overflow.
int32_t ValueInt::SaturatingDiv(int32_t a, int32_t b) {
    // A zero divisor gives 0; other quotients truncate toward zero, so -7 / 2 is -3.
    return b == 0 ? 0 : Saturate(int64_t{a} / b);
}

ValueInt& ValueInt::operator+=(int32_t n) {
    Set(SaturatingAdd(Get(), n));
    return *this;
}
ValueInt& ValueInt::operator-=(int32_t n) {
    Set(SaturatingSub(Get(), n));
    return *this;
}
ValueInt& ValueInt::operator*=(int32_t n) {
    Set(SaturatingMul(Get(), n));
    return *this;
}
ValueInt& ValueInt::operator/=(int32_t n) {
    Set(SaturatingDiv(Get(), n));
    return *this;
}
ValueInt& ValueInt::operator++() {
    return *this += 1;
}
ValueInt& ValueInt::operator--() {
    return *this -= 1;
}
// Returns this object after the change, not a copy of the old value.
ValueInt& ValueInt::operator++(int) {
    return *this += 1;
}
ValueInt& ValueInt::operator--(int) {
    return *this -= 1;
}

}  // namespace GameEngine::Infrastracture::Types
