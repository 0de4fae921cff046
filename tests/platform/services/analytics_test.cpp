// The shipped analytics: one JSON line per event in the data folder, whole lines only even when a run is
// killed while appending, the unfinished line a killed run leaves cut off by the next one.
#include <gtest/gtest.h>

#include <signal.h>
#include <sys/wait.h>
#include <unistd.h>

#include <filesystem>
#include <fstream>
#include <sstream>
#include <string>
#include <vector>

#include "platform/analytics.h"
#include "platform/clock.h"
#include "platform/log.h"
#include "run_process.h"

namespace platform {
namespace {

namespace fs = std::filesystem;

// Binary mode keeps every byte as written, so line ends can be compared exactly. A file that
// cannot be opened gives an empty string, not an error.
std::string ReadFile(const fs::path& file) {
    std::ifstream in(file, std::ios::binary);
    std::stringstream s;
    s << in.rdbuf();
    return s.str();
}

// Replaces any earlier content. The temporary stream closes at the end of the statement, so the
// text is in the file before the caller's next step.
void WriteFile(const fs::path& file, const std::string& text) {
    std::ofstream(file, std::ios::binary | std::ios::trunc) << text;
}

// Gives each test its own folder and clock. The order of the members matters: dir is made from
// tmp, and file from dir.
class Analytics : public ::testing::Test {
protected:
    testsupport::TempDir tmp;
    fs::path dir = tmp.Path();
    fs::path file = dir / LocalAnalytics::FileName;
    VirtualClock clock;
};

TEST_F(Analytics, EachEventIsOneLineWithTheTimeTheSessionTheStatusAndBothStrings) {
    {
        // The inner scope ends this run, so its object is gone before the file is read and before
        // the next run opens it.
        LocalAnalytics analytics(dir, &clock);
        analytics.Initialize();
        // 41'020'000'000 ns are 41.02 s; added to the virtual clock's default start at midnight on
        // 2026-01-01 they give 00:00:41.020. The clock stands still between the two events, so
        // both carry the same time.
        clock.Advance(41'020'000'000);
        analytics.AddProgressionEvent(ProgressionStatus::Start, "0.1.0", "00001");
        analytics.AddProgressionEvent(ProgressionStatus::Complete, "0.1.0", "00001");
    }
    EXPECT_EQ(ReadFile(file),
              "{\"time\":\"2026-01-01T00:00:41.020Z\",\"session\":1,\"status\":\"start\","
              "\"progression\":[\"0.1.0\",\"00001\"]}\n"
              "{\"time\":\"2026-01-01T00:00:41.020Z\",\"session\":1,\"status\":\"complete\","
              "\"progression\":[\"0.1.0\",\"00001\"]}\n");

    // the next run is the next session and appends after the first
    LocalAnalytics next(dir, &clock);
    // This run skips Initialize(): the first event alone is enough to open the file, find the last
    // session and append.
    next.AddProgressionEvent(ProgressionStatus::Start, "0.1.0", "00002");
    const AnalyticsLog log = ReadAnalyticsLog(file);
    ASSERT_EQ(log.events.size(), 3u);
    EXPECT_EQ(log.events[2].session, 2);
    EXPECT_EQ(log.events[2].progression, (std::vector<std::string>{"0.1.0", "00002"}));
    EXPECT_FALSE(log.partialLastLine);
}

TEST_F(Analytics, WithoutADataFolderTheEventsStayInMemory) {
    // An empty path stands for having no data folder.
    LocalAnalytics analytics({}, &clock);
    analytics.Initialize();
    analytics.AddProgressionEvent(ProgressionStatus::Start, "0.1.0", "00001");
    EXPECT_TRUE(analytics.File().empty());
    ASSERT_EQ(analytics.Lines().size(), 1u);
    EXPECT_NE(analytics.Lines()[0].find("\"status\":\"start\""), std::string::npos);
    // The temporary folder exists but was not passed in, so anything found there would mean a
    // write to a place nobody named.
    EXPECT_TRUE(fs::is_empty(dir));
}

TEST_F(Analytics, OpeningAFileARunLeftMidAppendCutsTheUnfinishedLineOffAndGoesOn) {
    const std::string whole =
        "{\"time\":\"2026-01-01T00:00:00.700Z\",\"session\":4,\"status\":\"start\",\"progression\":[\"0.1."
        "0\","
        "\"00001\"]}\n";
    // eventsBefore counts the lines that parse before the new run. nextSession is the session of
    // the last event plus one, so 4 leads to 5, or 1 if no event can be read. warned tells whether
    // an unfinished tail must be reported; the garbage line ends in a newline, so it is a bad line
    // but not an unfinished one.
    struct Case {
        const char* what;
        std::string content;
        size_t eventsBefore;
        int64_t nextSession;
        bool warned;
    } cases[] = {
        {"a whole file", whole, 1, 5, false},
        {"a line cut short", whole + "{\"time\":\"2026-01-01T00:00:0", 1, 5, true},
        {"only a cut line", "{\"time\":\"20", 0, 1, true},
        {"a garbage line in the middle is kept, and skipped by readers", "garbage\n" + whole, 1, 5, false},
        {"empty", "", 0, 1, false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        WriteFile(file, c.content);
        const AnalyticsLog before = ReadAnalyticsLog(file);
        EXPECT_EQ(before.events.size(), c.eventsBefore);
        // Begins after the first read, so it holds what the new run logs.
        log::Capture log;
        {
            LocalAnalytics analytics(dir, &clock);
            analytics.AddProgressionEvent(ProgressionStatus::Complete, "0.1.0", "00003");
            EXPECT_EQ(analytics.Session(), c.nextSession);
        }
        EXPECT_EQ(log.CountContaining("cut off the unfinished last line"), c.warned ? 1 : 0);
        const AnalyticsLog after = ReadAnalyticsLog(file);
        EXPECT_FALSE(after.partialLastLine);
        // One more event than before shows that the new one stands on its own line. Had the
        // fragment stayed, the new text would have been glued to it and neither would parse.
        ASSERT_EQ(after.events.size(), c.eventsBefore + 1);
        EXPECT_EQ(after.events.back().status, ProgressionStatus::Complete);
        EXPECT_EQ(after.events.back().session, c.nextSession);
    }
}

TEST_F(Analytics, AFileGrownPastItsLimitIsMovedAsideWhenOpened) {
    {
        // The last argument is the size limit in bytes. One of these lines takes 97 bytes with its
        // newline, so five make 485 and pass 300 during the fourth.
        LocalAnalytics analytics(dir, &clock, 300);
        for (int i = 0; i < 5; ++i) analytics.AddProgressionEvent(ProgressionStatus::Start, "0.1.0", "00001");
    }
    ASSERT_GT(fs::file_size(file), 300u) << "a run never moves the file it writes";
    // The limit is checked when a file is opened, so it takes a second run to move the old one
    // aside, with all five events in it.
    LocalAnalytics next(dir, &clock, 300);
    next.AddProgressionEvent(ProgressionStatus::Start, "0.1.0", "00002");
    EXPECT_EQ(ReadAnalyticsLog(dir / LocalAnalytics::RotatedFileName).events.size(), 5u);
    const AnalyticsLog fresh = ReadAnalyticsLog(file);
    ASSERT_EQ(fresh.events.size(), 1u);
    // The new file holds no earlier event, so a count taken from it alone would begin again at 1.
    EXPECT_EQ(fresh.events[0].session, 2) << "sessions go on counting across the move";
}

TEST_F(Analytics, AFileThatCannotBeWrittenIsLoggedOnceAndTheEventsStayInMemory) {
    fs::create_directory(file);  // a folder where the file should be
    log::Capture log;
    LocalAnalytics analytics(dir, &clock);
    analytics.Initialize();
    analytics.AddProgressionEvent(ProgressionStatus::Start, "0.1.0", "00001");
    analytics.AddProgressionEvent(ProgressionStatus::Start, "0.1.0", "00001");
    // Initialize() and both events need the file, but the failure is reported once and later
    // events go to memory without another message.
    EXPECT_EQ(log.CountContaining("cannot be opened"), 1);
    EXPECT_EQ(analytics.Lines().size(), 2u);
}

// A child appends events as fast as it can and reports each one after its append returns; it is killed in
// the middle of the loop. Every reported event is in the file, every line but an unfinished last one is
// an event, and the next run repairs the file and appends whole lines after it.
TEST_F(Analytics, AProcessKilledWhileAppendingLeavesOnlyWholeEventsAndTheNextRunRepairsTheFile) {
    // The child reports through fds[1] and the parent reads from fds[0]; each closes the end it
    // does not use.
    int fds[2];
    ASSERT_EQ(pipe(fds), 0);
    const pid_t child = fork();
    ASSERT_GE(child, 0);
    // The child leaves this block through _exit() alone, so it cannot return into the test runner
    // or run the destructors of the fixture it shares by copy with the parent.
    if (child == 0) {
        close(fds[0]);
        VirtualClock own;
        LocalAnalytics analytics(dir, &own);
        analytics.Initialize();
        for (int32_t i = 0; i < 100'000'000; ++i) {
            // The number stored in the event is also its position in the file, which lets the
            // parent check the order and find gaps later.
            analytics.AddProgressionEvent(ProgressionStatus::Start, "0.1.0", std::to_string(i));
            // A write this small to a pipe is atomic, so the parent gets whole numbers. When the
            // pipe is full the child waits here until the parent reads.
            if (write(fds[1], &i, sizeof i) != static_cast<ssize_t>(sizeof i))
                _exit(3);
        }
        _exit(0);
    }
    // Without this the parent would itself hold a write end open, and the second read loop would
    // wait forever for an end of file.
    close(fds[1]);
    constexpr size_t Reports = 5000;
    std::vector<int32_t> reported;
    int32_t index = 0;
    // Waits until the child is well into its loop; it ends early if the child exits and closes the
    // pipe.
    while (reported.size() < Reports &&
           read(fds[0], &index, sizeof index) == static_cast<ssize_t>(sizeof index))
        reported.push_back(index);
    kill(child, SIGKILL);
    // Reports already in the pipe outlive the child. They are read up to the end of file because
    // their events must be in the log too.
    while (read(fds[0], &index, sizeof index) == static_cast<ssize_t>(sizeof index))
        reported.push_back(index);
    close(fds[0]);
    int status = 0;
    ASSERT_EQ(waitpid(child, &status, 0), child);
    // An exit by code 0 or 3 would mean that the child stopped by itself and no append was ever at
    // risk.
    ASSERT_TRUE(WIFSIGNALED(status) && WTERMSIG(status) == SIGKILL) << "the writer must die in the middle";
    ASSERT_GE(reported.size(), Reports);

    const AnalyticsLog killed = ReadAnalyticsLog(file);
    EXPECT_EQ(killed.badLines, 0);
    // There may be more events than reports, since the kill can fall between an append and its
    // report.
    ASSERT_GE(killed.events.size(), reported.size()) << "every reported event was appended before the report";
    for (size_t i = 0; i < killed.events.size(); ++i)
        ASSERT_EQ(killed.events[i].progression[1], std::to_string(i)) << "events in order, none torn or lost";

    {
        LocalAnalytics next(dir, &clock);
        next.Initialize();
        for (int i = 0; i < 3; ++i) next.AddProgressionEvent(ProgressionStatus::Complete, "0.1.0", "after");
    }
    const std::string text = ReadFile(file);
    // Keeps back() below from being called on an empty string, which is what ReadFile() returns if
    // the file is gone.
    ASSERT_FALSE(text.empty());
    EXPECT_EQ(text.back(), '\n');
    const AnalyticsLog repaired = ReadAnalyticsLog(file);
    EXPECT_FALSE(repaired.partialLastLine);
    EXPECT_EQ(repaired.badLines, 0) << "the file is whole: no torn line anywhere";
    // A torn tail was not among the events counted before, so cutting it off loses none of them
    // and the three new ones add exactly 3.
    ASSERT_EQ(repaired.events.size(), killed.events.size() + 3);
    EXPECT_EQ(repaired.events.back().session, 2);
}

}  // namespace
}  // namespace platform
