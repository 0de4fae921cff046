/*
 * Checks the easing curves by known values and by the relations between them, and the mapping from
 * easings to names and back. The loops make an easing from an index, so they rely on values that
 * run without gaps from 0 to EaseCount - 1: one curve first, then families in the order In, Out,
 * InOut. Curves are pinned to 0 and 1 only at the ends; in between, some leave that range.
 */
#include <gtest/gtest.h>

#include <cmath>
#include <string>

#include "platform/log.h"
#include "platform/tween.h"

using namespace platform;

namespace {

Ease EaseAt(int i) {
    return static_cast<Ease>(i);
}

}  // namespace

TEST(Ease, EveryCurveStartsAtZeroAndEndsAtOne) {
    for (int i = 0; i < EaseCount; ++i) {
        SCOPED_TRACE(std::string(EaseName(EaseAt(i))));
        EXPECT_NEAR(Evaluate(EaseAt(i), 0.0f), 0.0f, 1e-6f);
        EXPECT_NEAR(Evaluate(EaseAt(i), 1.0f), 1.0f, 1e-6f);
        // progress outside the cycle is clamped, so no curve runs away before or after it
        EXPECT_NEAR(Evaluate(EaseAt(i), -0.5f), 0.0f, 1e-6f);
        EXPECT_NEAR(Evaluate(EaseAt(i), 1.5f), 1.0f, 1e-6f);
    }
}

TEST(Ease, KnownValuesInsideTheCycle) {
    // InBack is t³(c + 1) - t²c, which at 0.5 gives 0.3377 - 0.4254 = -0.0877. OutBack mirrors it
    // to 1.0877.
    const float c = 1.70158f;  // Back overshoot
    struct Case {
        Ease ease;
        float t, expected;
    } cases[] = {
        {Ease::Linear, 0.3f, 0.3f},
        {Ease::InSine, 0.5f, 1.0f - std::sqrt(0.5f)},
        {Ease::OutSine, 0.5f, std::sqrt(0.5f)},
        {Ease::InOutSine, 0.25f, 0.5f * (1.0f - std::sqrt(0.5f))},
        {Ease::InQuad, 0.5f, 0.25f},
        {Ease::OutQuad, 0.5f, 0.75f},
        {Ease::InOutQuad, 0.25f, 0.125f},
        {Ease::InOutQuad, 0.75f, 0.875f},
        {Ease::InCubic, 0.5f, 0.125f},
        {Ease::OutCubic, 0.5f, 0.875f},
        {Ease::InOutCubic, 0.25f, 0.0625f},
        {Ease::InQuart, 0.5f, 0.0625f},
        {Ease::OutQuart, 0.5f, 0.9375f},
        {Ease::InOutQuart, 0.75f, 0.96875f},
        {Ease::InExpo, 0.5f, 0.03125f},
        {Ease::OutExpo, 0.5f, 0.96875f},
        {Ease::InOutExpo, 0.25f, 0.015625f},
        {Ease::InBack, 0.5f, 0.125f * (c + 1) - 0.25f * c},  // dips below 0 first
        {Ease::OutBack, 0.5f, 1.0f - (0.125f * (c + 1) - 0.25f * c)},
        {Ease::InElastic, 0.5f, -0.015625f},
        {Ease::OutElastic, 0.5f, 1.015625f},
        {Ease::InBounce, 0.5f, 0.234375f},
        {Ease::OutBounce, 0.5f, 0.765625f},
        {Ease::OutBounce, 1.0f / 2.75f, 1.0f},  // the first landing
    };
    for (const Case& k : cases)
        EXPECT_NEAR(Evaluate(k.ease, k.t), k.expected, 1e-5f) << EaseName(k.ease) << " at " << k.t;
}

TEST(Ease, OutCurvesMirrorInCurvesAndInOutCurvesAreSymmetric) {
    // Index 0 belongs to no family, hence the - 1; family 0 covers indices 1 to 3. A new easing
    // that breaks the groups of three would pair the wrong curves here.
    for (int family = 0; family < (EaseCount - 1) / 3; ++family) {
        Ease in = EaseAt(1 + 3 * family), out = EaseAt(2 + 3 * family), inOut = EaseAt(3 + 3 * family);
        SCOPED_TRACE(std::string(EaseName(in)));
        for (float t : {0.1f, 0.3f, 0.45f, 0.7f, 0.9f}) {
            // For the quadratic pair at 0.3: 1 - 0.7² = 0.51.
            EXPECT_NEAR(Evaluate(out, t), 1.0f - Evaluate(in, 1.0f - t), 1e-5f) << t;
            EXPECT_NEAR(Evaluate(inOut, t), 1.0f - Evaluate(inOut, 1.0f - t), 1e-5f) << t;
        }
        EXPECT_NEAR(Evaluate(inOut, 0.5f), 0.5f, 1e-5f);
    }
}

TEST(Ease, NamesRoundTripAndBadNamesFallBackWithAWarning) {
    for (int i = 0; i < EaseCount; ++i) {
        auto parsed = TryParseEase(EaseName(EaseAt(i)));
        ASSERT_TRUE(parsed.has_value()) << EaseName(EaseAt(i));
        EXPECT_EQ(*parsed, EaseAt(i));
    }
    EXPECT_EQ(ParseEase("InOutSine"), Ease::InOutSine);

    log::Capture capture;
    // Matching is exact: wrong case, a shortened name and an empty one all fail.
    for (const char* bad : {"inoutsine", "InOutSin", "", "Default"}) {
        EXPECT_FALSE(TryParseEase(bad).has_value()) << bad;
        EXPECT_EQ(ParseEase(bad), DefaultEase) << bad;
        EXPECT_EQ(ParseEase(bad, Ease::Linear), Ease::Linear) << bad;
    }
    EXPECT_EQ(capture.CountContaining("unknown easing \"InOutSin\""), 2);
    // ParseEase runs twice for each of the four names and warns each time, while TryParseEase
    // stays silent.
    EXPECT_EQ(capture.Texts(LogLevel::Warning).size(), 8u);
}
