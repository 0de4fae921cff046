#pragma once

namespace GameEngine::Extensions {

class ComparableExtensions final {
public:
    ComparableExtensions() = delete;

    /// `min` when `val` is below `min`; otherwise `val` when it is not above `max`; otherwise `max`.
    /// The test against `min` comes first, so with `min` > `max` every value below `min` gives `min` and
    /// every other value gives `max`. Needs only `<` on T.
    template <class T>
    static T Clamp(const T& val, const T& min, const T& max) {
        if (val < min)
            return min;
        if (!(max < val))
            return val;
        return max;
    }
};

}  // namespace GameEngine::Extensions
