// The ability meter: the charge as the fill, the phase as the colour.
#include "UI/Elements/UltimateAbilityProgressUIElement.h"

#include <gtest/gtest.h>

#include "HudFixture.h"

namespace hud_test {
namespace {

using UI::Elements::UltimateAbilityProgressUIElement;

// Checks the meter by setting the ability's charge and phase directly and reading the image at
// once, without running frames. The charge drives only the fill and the phase only the colour. The
// fixture starts the race before creating the meter, and the listener test does without the
// fixture so that no second meter exists.
class AbilityMeter : public HudTest {
protected:
    void SetUp() override {
        HudTest::SetUp();
        StartRace();
        meter = &CreateReady<UltimateAbilityProgressUIElement>();
        ASSERT_TRUE(meter->progress);
        // Equal colours would let the phase test pass without any colour change.
        ASSERT_NE(meter->fillingColor, meter->activatedColor);
    }
    UltimateAbilityProgressUIElement* meter = nullptr;
};

TEST_F(AbilityMeter, TheFillIsTheChargeOverTheFullChargeAndARaceStartEmptiesIt) {
    EXPECT_EQ(meter->progress->fillAmount, 0);
    // The fills below rest on this value: 225 / 450 = 0.5 and 90 / 450 = 0.2.
    ASSERT_EQ(Ulta().OverrideChargeValue(), 450) << "the first level's full charge";
    Ulta().pd.currentUltimateValue.Set(225);
    EXPECT_FLOAT_EQ(meter->progress->fillAmount, 0.5f);
    Ulta().pd.currentUltimateValue.Set(90);
    EXPECT_FLOAT_EQ(meter->progress->fillAmount, 0.2f);

    Game().GameOver();
    // A leftover fill is painted on, so the 0 below can only come from the new race start.
    meter->progress->SetFillAmount(0.7f);
    StartRace();
    EXPECT_EQ(meter->progress->fillAmount, 0);
}

TEST_F(AbilityMeter, ActivatedTurnsTheMeterToTheActivatedColourAndEveryOtherPhaseToTheFillingColour) {
    // A colour that differs from what the meter would paint, so a charge change that repaints it
    // shows up.
    const platform::Color untouched(0.1f, 0.2f, 0.3f, 1);
    meter->progress->SetColor(untouched);
    Ulta().pd.currentUltimateValue.Set(100);
    EXPECT_EQ(meter->progress->GetColor(), untouched) << "kept until the first phase change";

    struct Step {
        UltimateAbilityState phase;
        bool activated;
    };
    // Activated comes twice, so the meter must also turn back after the filling colour.
    const Step steps[] = {
        {UltimateAbilityState::Activated, true},
        {UltimateAbilityState::Filling, false},
        {UltimateAbilityState::WaitingActivation, false},
        {UltimateAbilityState::Activated, true},
    };
    for (const Step& step : steps) {
        Ulta().pd.currentState.Set(step.phase);
        EXPECT_EQ(meter->progress->GetColor(), step.activated ? meter->activatedColor : meter->fillingColor)
            << Managers::ToString(step.phase);
    }
}

TEST_F(HudTest, AnAbilityMeterTakesBothListenersAlong) {
    StartRace();
    auto& pd = Ulta().pd;
    ExpectListenersLeaveWithTheElement<UltimateAbilityProgressUIElement>(
        {[&] { return pd.currentUltimateValue.ListenerCount(); },
         [&] { return pd.currentState.ListenerCount(); }},
        [&] {
            pd.currentUltimateValue.Set(300);
            pd.currentState.Set(UltimateAbilityState::Activated);
        });
}

}  // namespace
}  // namespace hud_test
