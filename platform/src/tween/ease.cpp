// The easing curves and their content names.
#include <array>
#include <cmath>
#include <string>

#include "platform/log.h"
#include "platform/tween.h"

namespace platform {
namespace {

// The usual overshoot of the Back curves (about 10 %), and the larger one their in-out form uses so
// each half overshoots as much as the single curve does.
constexpr float BackOvershoot = 1.70158f;
constexpr float BackOvershootInOut = BackOvershoot * 1.525f;
// Elastic: a period of 0.3 of the cycle (0.45 in-out) with the decay of the Expo curves.
constexpr float ElasticOmega = 2.0f * Pi / 3.0f;
constexpr float ElasticOmegaInOut = 2.0f * Pi / 4.5f;

float OutBounce(float t) {
    // Four parabolic hops, each lower than the last, landing exactly on 1.
    constexpr float n = 7.5625f, d = 2.75f;
    if (t < 1.0f / d)
        return n * t * t;
    if (t < 2.0f / d) {
        t -= 1.5f / d;
        return n * t * t + 0.75f;
    }
    if (t < 2.5f / d) {
        t -= 2.25f / d;
        return n * t * t + 0.9375f;
    }
    t -= 2.625f / d;
    return n * t * t + 0.984375f;
}

// In the order of the enum, one family per line.
// clang-format off
constexpr std::array<std::string_view, EaseCount> Names = {
    "Linear",
    "InSine", "OutSine", "InOutSine",
    "InQuad", "OutQuad", "InOutQuad",
    "InCubic", "OutCubic", "InOutCubic",
    "InQuart", "OutQuart", "InOutQuart",
    "InExpo", "OutExpo", "InOutExpo",
    "InBack", "OutBack", "InOutBack",
    "InElastic", "OutElastic", "InOutElastic",
    "InBounce", "OutBounce", "InOutBounce",
};
// clang-format on

}  // namespace

float Evaluate(Ease ease, float t) {
    t = mathf::Clamp01(t);
    const float u = 1.0f - t;  // distance to the end
    switch (ease) {
        case Ease::Linear:
            return t;
        case Ease::InSine:
            return 1.0f - std::cos(t * Pi * 0.5f);
        case Ease::OutSine:
            return std::sin(t * Pi * 0.5f);
        case Ease::InOutSine:
            return 0.5f * (1.0f - std::cos(Pi * t));
        case Ease::InQuad:
            return t * t;
        case Ease::OutQuad:
            return 1.0f - u * u;
        case Ease::InOutQuad:
            return t < 0.5f ? 2.0f * t * t : 1.0f - 2.0f * u * u;
        case Ease::InCubic:
            return t * t * t;
        case Ease::OutCubic:
            return 1.0f - u * u * u;
        case Ease::InOutCubic:
            return t < 0.5f ? 4.0f * t * t * t : 1.0f - 4.0f * u * u * u;
        case Ease::InQuart:
            return t * t * t * t;
        case Ease::OutQuart:
            return 1.0f - u * u * u * u;
        case Ease::InOutQuart:
            return t < 0.5f ? 8.0f * t * t * t * t : 1.0f - 8.0f * u * u * u * u;
        // 2^(10(t−1)) does not reach 0 at t = 0 by itself; the end points are pinned.
        case Ease::InExpo:
            return t <= 0.0f ? 0.0f : std::exp2(10.0f * t - 10.0f);
        case Ease::OutExpo:
            return t >= 1.0f ? 1.0f : 1.0f - std::exp2(-10.0f * t);
        case Ease::InOutExpo:
            if (t <= 0.0f || t >= 1.0f)
                return t;
            return t < 0.5f ? 0.5f * std::exp2(20.0f * t - 10.0f)
                            : 1.0f - 0.5f * std::exp2(10.0f - 20.0f * t);
        case Ease::InBack:
            return t * t * ((BackOvershoot + 1.0f) * t - BackOvershoot);
        case Ease::OutBack:
            return 1.0f - u * u * ((BackOvershoot + 1.0f) * u - BackOvershoot);
        case Ease::InOutBack: {
            constexpr float c = BackOvershootInOut;
            if (t < 0.5f) {
                float a = 2.0f * t;
                return 0.5f * a * a * ((c + 1.0f) * a - c);
            }
            float a = 2.0f * u;
            return 1.0f - 0.5f * a * a * ((c + 1.0f) * a - c);
        }
        case Ease::InElastic:
            if (t <= 0.0f || t >= 1.0f)
                return t;
            return -std::exp2(10.0f * t - 10.0f) * std::sin((10.0f * t - 10.75f) * ElasticOmega);
        case Ease::OutElastic:
            if (t <= 0.0f || t >= 1.0f)
                return t;
            return std::exp2(-10.0f * t) * std::sin((10.0f * t - 0.75f) * ElasticOmega) + 1.0f;
        case Ease::InOutElastic: {
            if (t <= 0.0f || t >= 1.0f)
                return t;
            float s = std::sin((20.0f * t - 11.125f) * ElasticOmegaInOut);
            return t < 0.5f ? -0.5f * std::exp2(20.0f * t - 10.0f) * s
                            : 0.5f * std::exp2(10.0f - 20.0f * t) * s + 1.0f;
        }
        case Ease::InBounce:
            return 1.0f - OutBounce(u);
        case Ease::OutBounce:
            return OutBounce(t);
        case Ease::InOutBounce:
            return t < 0.5f ? 0.5f * (1.0f - OutBounce(1.0f - 2.0f * t))
                            : 0.5f * (1.0f + OutBounce(2.0f * t - 1.0f));
    }
    return t;  // a value outside the enum (a bad cast) eases linearly
}

std::string_view EaseName(Ease ease) {
    auto i = static_cast<size_t>(ease);
    return i < Names.size() ? Names[i] : Names[0];
}

std::optional<Ease> TryParseEase(std::string_view name) {
    for (size_t i = 0; i < Names.size(); ++i)
        if (Names[i] == name)
            return static_cast<Ease>(i);
    return std::nullopt;
}

Ease ParseEase(std::string_view name, Ease fallback) {
    if (auto ease = TryParseEase(name))
        return *ease;
    log::Warning("[Tween] unknown easing \"{0}\"; using {1}", name, EaseName(fallback));
    return fallback;
}

}  // namespace platform
