// Progression events: a start for every race, a complete for every level pass, none for a loss; each with
// the application version and the level number in at least five digits.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "platform/analytics.h"
#include "platform/engine.h"
#include "platform/log.h"
#include "rules_fixture.h"

namespace rules_test {
namespace {

// Checks each case from two sides: the manager's log lines and the events read back from the
// analytics file.
class Analytics : public RulesTest {
protected:
    Managers::ProgressManager& Progress() { return Manager<Managers::ProgressManager>(); }
};

TEST_F(Analytics, EveryRaceStartAndLevelPassSendsOneEventWithTheVersionAndTheLevelNumber) {
    // The two wins differ in the rivals left: one rival falls to zero and raises the progress
    // level, three fall to two and leave it alone.
    enum class End { None, Lost, WonLastRival, WonRivalsLeft };
    struct Case {
        const char* what;
        int progress;
        End end;
        std::vector<std::string> lines;  // the analytics lines of the log, in order
        std::vector<std::pair<platform::ProgressionStatus, std::string>> events;
    };
    using platform::ProgressionStatus;
    // In both winning cases the completed number is one below the progress level after the win: 1
    // rises to 2 and reports 1, while 3 stays 3 and reports 2. The start event carries the
    // progress level itself.
    const Case cases[] = {
        {"progress level 1 at the start",
         1,
         End::None,
         {"[AnalyticsManager::OnGameStarted] level: 1"},
         {{ProgressionStatus::Start, "00001"}}},
        {"six digits stay whole",
         123456,
         End::None,
         {"[AnalyticsManager::OnGameStarted] level: 123456"},
         {{ProgressionStatus::Start, "123456"}}},
        {"a pass that raises the progress level to 2",
         1,
         End::WonLastRival,
         {"[AnalyticsManager::OnGameStarted] level: 1", "[AnalyticsManager::OnLevelCompleted] level: 1"},
         {{ProgressionStatus::Start, "00001"}, {ProgressionStatus::Complete, "00001"}}},
        {"a win that leaves rivals at progress level 3",
         3,
         End::WonRivalsLeft,
         {"[AnalyticsManager::OnGameStarted] level: 3", "[AnalyticsManager::OnLevelCompleted] level: 2"},
         {{ProgressionStatus::Start, "00003"}, {ProgressionStatus::Complete, "00002"}}},
        {"a lost race",
         2,
         End::Lost,
         {"[AnalyticsManager::OnGameStarted] level: 2"},
         {{ProgressionStatus::Start, "00002"}}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        // A new folder per case keeps the events of one case out of the next one's count.
        TempDir data;
        const std::filesystem::path file = data.Path() / platform::LocalAnalytics::FileName;
        StopEngine();
        Boot(data.Path());
        RunUntilIdle();
        ASSERT_TRUE(platform::ReadAnalyticsLog(file).events.empty()) << "nothing is sent before a race";
        Progress().progressLevel.Set(c.progress);
        // Capturing begins after the boot, so lines logged during start-up cannot enter the
        // comparison.
        platform::log::Capture log;
        Game().StartGame();
        Frames(5);
        // Must follow StartGame, which may build a new level for the progress level just set; a
        // count written earlier would be on the replaced object.
        if (c.end == End::WonLastRival || c.end == End::WonRivalsLeft)
            LiveLevel().enemyCount = c.end == End::WonLastRival ? 1 : 3;
        if (c.end == End::Lost)
            Game().GameOver();
        else if (c.end != End::None)
            Game().WinLevel();
        // Leaves time for a late or repeated event to arrive, which the exact size check would
        // then catch.
        Seconds(1.0f);

        std::vector<std::string> lines;
        for (const std::string& line : log.Texts(platform::LogLevel::Info))
            if (line.rfind("[AnalyticsManager::", 0) == 0)
                lines.push_back(line);
        EXPECT_EQ(lines, c.lines);
        // Read while the engine still runs, so the events must reach the file without waiting for
        // shutdown.
        const auto events = platform::ReadAnalyticsLog(file).events;
        // Stops the test on a mismatch, because the loop indexes both lists by the same i.
        ASSERT_EQ(events.size(), c.events.size());
        for (size_t i = 0; i < events.size(); ++i) {
            EXPECT_EQ(events[i].status, c.events[i].first) << i;
            EXPECT_EQ(
                events[i].progression,
                (std::vector<std::string>{std::string(platform::ApplicationVersion()), c.events[i].second}))
                << i;
        }
        // Stops the engine before data goes out of scope, while its folder still exists.
        StopEngine();
    }
}

}  // namespace
}  // namespace rules_test
