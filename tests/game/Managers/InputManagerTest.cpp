// The input manager reports the button set once per change, sampled every physics step.
#include <gtest/gtest.h>

#include <optional>
#include <vector>

#include "rules_fixture.h"

namespace rules_test {
namespace {

using Button = Managers::InputManager::Button;

class Input : public RulesTest {
protected:
    void SetUp() override {
        Boot();
        Manager<Managers::InputManager>().OnButtonsClick.Add(
            [this](Button b) { reports.push_back(static_cast<int>(b)); });
    }
    std::vector<int> reports;
};

TEST_F(Input, ReportsOnlyChangesOfTheButtonSet) {
    struct Sample {
        float jump, horizontal;
        std::optional<int> report;
    };
    const std::vector<Sample> samples = {
        {0, 0, std::nullopt},      // nothing pressed is the initial set 1: not a change
        {1, 0, 3},                 // touch down
        {1, 0, std::nullopt},      // held
        {1, -0.5f, 7},             // left while held
        {1, -0.9f, std::nullopt},  // still left
        {1, 0.2f, 11},             // right
        {0, 0.2f, 9},
        {0, 0, 1},  // released; exactly 0 counts as released
    };
    platform::Input& input = engine->GetInput();
    for (size_t i = 0; i < samples.size(); ++i) {
        SCOPED_TRACE("sample " + std::to_string(i));
        reports.clear();
        input.SetAxisSource("Jump", "test", samples[i].jump);
        input.SetAxisSource("Horizontal", "test", samples[i].horizontal);
        Frames(3);
        EXPECT_EQ(reports, samples[i].report ? std::vector<int>{*samples[i].report} : std::vector<int>{});
    }
}

}  // namespace
}  // namespace rules_test
