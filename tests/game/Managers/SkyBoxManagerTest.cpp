// The sky's colour sets, their transitions and the crash flash, in game time on the virtual clock.
#include <gtest/gtest.h>

#include <algorithm>
#include <optional>

#include "present_fixture.h"

namespace present_test {
namespace {

using SkyBoxColorData = Managers::SkyBoxManagerSettingsData::SkyBoxColorData;

// Reads the brightness from the shared sky material itself, so the tests see what was really
// written there.
float Intensity() {
    return platform::Renderer::SkyMaterial().GetFloat(platform::sky::Intensity);
}

// Gives the three bands a known colour that differs from the default set, so a test can tell
// whether the sky has been written since. It works before Boot because the material does not
// belong to an engine instance.
void PaintSkyBlack() {
    platform::MaterialProperties& sky = platform::Renderer::SkyMaterial();
    for (const char* band : {platform::sky::TopColor, platform::sky::CenterColor, platform::sky::BottomColor})
        sky.SetColor(band, Color::Black());
}

TEST(SkyBoxColorData, LerpBlendsEveryChannelOfTheThreeBandsWithTClamped) {
    const SkyBoxColorData a{{0, 0, 0, 0}, {1, 1, 1, 1}, {0.2f, 0.4f, 0.6f, 0.8f}};
    const SkyBoxColorData b{{1, 0.5f, 0.25f, 1}, {0, 0, 0, 0}, {0.6f, 0.4f, 0.2f, 0}};
    struct Case {
        float t;
        SkyColors expected;
    };
    // The middle case checks plain averages, such as 0.2 and 0.6 giving 0.4 in the bottom band's
    // red. The other two put t outside 0 to 1 and expect exactly the nearer end set, not an
    // extrapolated colour.
    const Case cases[] = {
        {0.5f, {{0.5f, 0.25f, 0.125f, 0.5f}, {0.5f, 0.5f, 0.5f, 0.5f}, {0.4f, 0.4f, 0.4f, 0.4f}}},
        {-1.0f, SkyColors::Of(a)},
        {1.5f, SkyColors::Of(b)},
    };
    for (const Case& c : cases) {
        const auto blend = SkyBoxColorData::Lerp(&a, &b, c.t);
        const SkyColors got = SkyColors::Of(*blend);
        for (auto [x, y] : {std::pair{got.top, c.expected.top},
                            {got.center, c.expected.center},
                            {got.bottom, c.expected.bottom}}) {
            EXPECT_NEAR(x.r, y.r, 1e-6f) << "t = " << c.t;
            EXPECT_NEAR(x.g, y.g, 1e-6f) << "t = " << c.t;
            EXPECT_NEAR(x.b, y.b, 1e-6f) << "t = " << c.t;
            EXPECT_NEAR(x.a, y.a, 1e-6f) << "t = " << c.t;
        }
    }
    // The clone is changed and the source checked, which would fail if both shared one set of
    // colours.
    const auto copy = a.Clone();
    copy->topColor = Color::Red();
    EXPECT_EQ(a.topColor, (Color{0, 0, 0, 0})) << "a clone is a set of its own";
}

class SkyBox : public PresentTest {
protected:
    const SkyBoxColorData& DefaultSet() { return *Sky().Data()->defaultColor; }
    const SkyBoxColorData& UltaSet() { return *Sky().Data()->ultaColor; }

    /// Runs frames until the sky shows `set` (at most `limit` seconds); the game seconds it took.
    std::optional<double> SecondsUntilSky(const SkyBoxColorData& set, float limit = 1.5f) {
        const double start = GameTime();
        // A frame runs before the first comparison, so a sky that already shows the set yields one
        // frame's time and not zero.
        for (int i = 0; i * FrameSeconds < limit; ++i) {
            Frames(1);
            // The comparison is exact, so a blend that is merely close does not count. It relies
            // on a transition ending on the very colours of its target set.
            if (SkyColors::Now() == SkyColors::Of(set))
                return GameTime() - start;
        }
        return std::nullopt;
    }
};

TEST_F(SkyBox, GoingIdleShowsTheDefaultColoursInThatVeryFrame) {
    PaintSkyBlack();
    Boot();
    // The one-second cap ends the loop if the game never goes idle, and the assertion after it
    // then reports that.
    while (Game().gameState.Get() != State::Idle && GameTime() < 1) {
        EXPECT_EQ(SkyColors::Now().top, Color::Black()) << "nothing writes the sky before the game is idle";
        Frames(1);
    }
    ASSERT_EQ(Game().gameState.Get(), State::Idle);
    EXPECT_EQ(SkyColors::Now(), SkyColors::Of(DefaultSet()));
    EXPECT_EQ(Sky().LastColorData(), Sky().Data()->defaultColor)
        << "the set itself is remembered, not a copy";
}

TEST_F(SkyBox, TheAbilityTurnsTheSkyGreenLimeAndOrangeInHalfASecondWithABrightnessPulse) {
    Boot();
    RunUntilIdle();
    const SkyColors before = SkyColors::Now();
    Ulta().ActivateAbility();

    Frames(1);
    EXPECT_EQ(SkyColors::Now(), before) << "the transition starts where the sky is";
    float brightest = Intensity();
    // One frame of the transition has already run, so the start is set back by a frame to make the
    // measured time include it.
    const double start = GameTime() - FrameSeconds;
    while (SkyColors::Now() != SkyColors::Of(UltaSet()) && GameTime() - start < 1.5) {
        Frames(1);
        // The peak is sampled once a frame and may fall between two frames, which is why the check
        // below allows 0.05 around 2.
        brightest = std::max(brightest, Intensity());
    }
    const double took = GameTime() - start;
    EXPECT_GE(took, 0.5 - 1e-6);
    EXPECT_LE(took, 0.56);
    EXPECT_NEAR(brightest, 2.0f, 0.05f) << "\"_Intensity\" peaks near 2 at mid-transition";
    // The brightness left by the last step is kept, so that the wait below can show that the value
    // stays exactly the same.
    const float after = Intensity();
    EXPECT_GT(after, 1.0f) << "the last step does not reset the brightness";
    EXPECT_LT(after, 1.1f);

    Seconds(0.5f);
    EXPECT_EQ(SkyColors::Now(), SkyColors::Of(UltaSet()));
    EXPECT_EQ(Intensity(), after) << "a finished transition writes nothing more";
}

TEST_F(SkyBox, AbilityBackToFillingBlendsFromWhereverTheSkyIsToTheDefaultColours) {
    Boot();
    RunUntilIdle();
    Ulta().ActivateAbility();
    Seconds(0.2f);
    const SkyColors midway = SkyColors::Now();
    // The sky must be strictly between the two sets here. At either end the check for a jump would
    // prove much less.
    ASSERT_NE(midway, SkyColors::Of(DefaultSet()));
    ASSERT_NE(midway, SkyColors::Of(UltaSet()));

    Ulta().DeactivateAbility();
    Frames(1);
    EXPECT_EQ(SkyColors::Now(), midway) << "no jump: the new transition starts from the blend";
    // Two transitions running together would both write the sky, so the count must be exactly one
    // after the switch.
    EXPECT_EQ(engine->Tasks().RunningCount(), 1u) << "the newer ability transition replaces the older one";
    const std::optional<double> took = SecondsUntilSky(DefaultSet());
    ASSERT_TRUE(took.has_value());
    EXPECT_LE(*took, 0.56);
    EXPECT_GT(Intensity(), 1.0f) << "the same brightness pulse";
}

TEST_F(SkyBox, WaitingForActivationStartsNoTransition) {
    Boot();
    RunUntilIdle();
    // The count before the state change is the baseline, so a transition that started without
    // changing a colour yet would still show.
    const size_t running = engine->Tasks().RunningCount();
    Ulta().pd.currentState.Set(UltimateAbilityState::WaitingActivation);
    Frames(5);
    EXPECT_EQ(SkyColors::Now(), SkyColors::Of(DefaultSet()));
    EXPECT_EQ(engine->Tasks().RunningCount(), running);
}

TEST_F(SkyBox, TheFirstTransitionBeforeAnythingWasWrittenStartsFromTheDefaultColours) {
    PaintSkyBlack();
    Boot();
    ASSERT_EQ(Sky().LastColorData(), nullptr);
    Ulta().ActivateAbility();  // still before Idle: the sky has not been written
    Frames(1);
    EXPECT_EQ(SkyColors::Now(), SkyColors::Of(DefaultSet())) << "not from the black the material held";
}

TEST_F(SkyBox, APlayerHitFlashesRedWithinATenthAndReturnsWithinHalfASecondMoreLeavingTheBrightness) {
    Boot();
    Gameplay::PlayerControl& player = AddPlayer();
    RunUntilIdle();
    // An unusual brightness is put in by hand, so any write by the flash, even a reset to 1,
    // breaks the exact comparison made on each frame.
    platform::Renderer::SkyMaterial().SetFloat(platform::sky::Intensity, 1.3f);

    Game().ResetAgent(player);
    const double hit = GameTime();
    std::optional<double> red, back;
    while (!back && GameTime() - hit < 1.5) {
        Frames(1);
        ASSERT_EQ(Intensity(), 1.3f) << "at " << GameTime() - hit << " s";
        const SkyColors now = SkyColors::Now();
        if (!red && now == SkyColors::Of(*Sky().Data()->failColor))
            red = GameTime();
        // The sky is already on the default colours at the moment of the hit, so they count as the
        // return only once red has been seen.
        if (red && now == SkyColors::Of(DefaultSet()))
            back = GameTime();
    }
    ASSERT_TRUE(red.has_value());
    ASSERT_TRUE(back.has_value());
    EXPECT_GE(*red - hit, 0.1 - 1e-6) << "a blend, not a cut";
    // The upper limits are a little above 0.1 and 0.5 seconds because the colours are looked at
    // once a frame.
    EXPECT_LE(*red - hit, 0.14);
    EXPECT_LE(*back - *red, 0.54);
    EXPECT_EQ(engine->Tasks().RunningCount(), 0u) << "the flash has ended";
}

TEST_F(SkyBox, ASecondHitStopsTheFirstFlashAndStartsAgainFromTheCurrentColour) {
    Boot();
    Gameplay::PlayerControl& player = AddPlayer();
    RunUntilIdle();
    Game().ResetAgent(player);
    // By 0.2 s the blend to red, about 0.1 s long, is over and the half-second return is under
    // way.
    Seconds(0.2f);  // on the way back from red
    const SkyColors reached = SkyColors::Now();
    ASSERT_NE(reached, SkyColors::Of(*Sky().Data()->failColor));
    ASSERT_NE(reached, SkyColors::Of(DefaultSet()));

    Game().ResetAgent(player);
    // The first frame of a flash writes the colour it starts from. Had the old flash taken one
    // more step, the sky would have moved away from the remembered colour.
    Frames(1);
    EXPECT_EQ(SkyColors::Now(), reached) << "the first flash took no further step and the second starts here";
    EXPECT_EQ(engine->Tasks().RunningCount(), 1u);
    const std::optional<double> toRed = SecondsUntilSky(*Sky().Data()->failColor);
    ASSERT_TRUE(toRed.has_value());
    EXPECT_LE(*toRed, 0.14);
    EXPECT_TRUE(SecondsUntilSky(DefaultSet(), 0.6f).has_value());
}

TEST_F(SkyBox, ARivalHitLeavesTheSkyAlone) {
    Boot();
    EnemyControl& rival = AddRival();
    RunUntilIdle();
    const size_t running = engine->Tasks().RunningCount();
    Game().ResetAgent(rival);
    // The sky is checked on each frame, since a short flash could come and go unseen between the
    // hit and a single check at the end.
    for (int i = 0; i < 35; ++i) {
        Frames(1);
        ASSERT_EQ(SkyColors::Now(), SkyColors::Of(DefaultSet()));
    }
    EXPECT_EQ(engine->Tasks().RunningCount(), running);
}

TEST_F(SkyBox, AHitDuringTheAbilityStillEndsOnTheDefaultColours) {
    Boot();
    Gameplay::PlayerControl& player = AddPlayer();
    RunUntilIdle();
    Ulta().ActivateAbility();
    ASSERT_TRUE(SecondsUntilSky(UltaSet()).has_value());

    Game().ResetAgent(player);  // the car fell off the road while the ability was on
    ASSERT_TRUE(SecondsUntilSky(*Sky().Data()->failColor, 0.2f).has_value());
    EXPECT_TRUE(SecondsUntilSky(DefaultSet(), 0.6f).has_value());
    // The extra wait gives the sky a chance to turn back to the ability's colours, which must not
    // happen although the ability is still active.
    Seconds(0.3f);
    EXPECT_EQ(SkyColors::Now(), SkyColors::Of(DefaultSet()));
    EXPECT_EQ(Ulta().pd.currentState.Get(), UltimateAbilityState::Activated)
        << "the ability itself is still on";
}

TEST_F(SkyBox, QuittingLeavesTheSharedMaterialOnTheDefaultColours) {
    Boot();
    RunUntilIdle();
    Ulta().ActivateAbility();
    ASSERT_TRUE(SecondsUntilSky(UltaSet()).has_value());
    // The material outlives the engine, so the ability's colours would stay in it if shutting down
    // did not put the default set back. It is stopped from the ability's colours to make that
    // visible.
    engine->Shutdown();
    EXPECT_EQ(SkyColors::Now(), SkyColors::Of(DefaultSet()));
}

}  // namespace
}  // namespace present_test
