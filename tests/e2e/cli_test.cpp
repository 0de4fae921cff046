#include <gtest/gtest.h>

#include <filesystem>

#include "run_process.h"

using testsupport::RunProcess;
using testsupport::TempDir;

namespace {
const std::string kBinary = HOLDRACE_BINARY;
}

TEST(CommandLine, HelpVersionAndBadArguments) {
    auto help = RunProcess({kBinary, "--help"});
    EXPECT_EQ(help.exitCode, 0);
    EXPECT_NE(help.out.find("--headless"), std::string::npos);

    auto version = RunProcess({kBinary, "--version"});
    EXPECT_EQ(version.exitCode, 0);
    EXPECT_NE(version.out.find("holdrace "), std::string::npos);

    struct Case {
        std::vector<std::string> args;
    } bad[] = {{{"--bogus"}}, {{"--seed", "banana"}}, {{"--autoplay", "sideways"}}, {{"--max-seconds", "-3"}},
               {{"--log-level", "loud"}}};
    for (const Case& c : bad) {
        std::vector<std::string> args{kBinary};
        args.insert(args.end(), c.args.begin(), c.args.end());
        auto r = RunProcess(args);
        EXPECT_EQ(r.exitCode, 2) << c.args[0];
        // one line, on standard error
        EXPECT_EQ(std::count(r.err.begin(), r.err.end(), '\n'), 1) << r.err;
        EXPECT_TRUE(r.out.empty());
    }
}

TEST(CommandLine, HeadlessRunStopsAfterMaxSecondsAndCreatesDataFolder) {
    TempDir tmp;
    std::string dataDir = tmp.Path() + "/nested/data";
    auto r = RunProcess({kBinary, "--headless", "--max-seconds", "2", "--data-dir", dataDir});
    EXPECT_EQ(r.exitCode, 0) << r.err;
    EXPECT_TRUE(std::filesystem::is_directory(dataDir));
    EXPECT_TRUE(std::filesystem::exists(dataDir + "/prefs.sqlite3"));
}

TEST(CommandLine, TerminationSignalQuitsCleanly) {
    TempDir tmp;
    // no time limit: only the signal ends it
    auto r = RunProcess({kBinary, "--headless", "--realtime", "--data-dir", tmp.Path()}, {}, 700, SIGTERM);
    EXPECT_EQ(r.exitCode, 0) << r.err;
}
