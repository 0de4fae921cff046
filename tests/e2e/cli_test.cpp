/*
 * Runs the game binary as a child process and judges it from outside, by its exit code, standard
 * output and standard error. Flags come first, good and refused, then the time limit and the
 * signal that end a good run. The later cases damage a level in a copy of the assets and expect
 * the run to end and say why. An orderly end gives exit code 0, a run that cannot go on gives 1
 * and refused arguments give 2. Runs that save data or need changed assets get a TempDir, so they
 * do not affect one another.
 */
#include <gtest/gtest.h>
#include <nlohmann/json.hpp>

#include <algorithm>
#include <filesystem>
#include <fstream>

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

    // Each is refused before anything runs (a run would play for ever, or quietly use another value):
    // one short line on standard error that names the flag, and exit code 2.
    struct Case {
        std::vector<std::string> args;
        // False for a case that is refused because nothing would end the run: a time limit would
        // take that reason away.
        bool timeLimit = true;  // the run is given --max-seconds 1
    } bad[] = {{{"--bogus"}},
               {{"--seed", "banana"}},
               {{"--autoplay", "sideways"}},
               {{"--max-seconds", "-3"}},
               {{"--log-level", "loud"}},
               {{"--max-seconds", "nan"}},
               {{"--max-seconds", "inf"}},
               {{"--max-seconds", "1e999"}},
               {{"--max-seconds", "2s"}},
               {{"--screenshot-at", "nan"}},
               {{"--screenshot-at", "8"}},  // without --screenshot it would be ignored
               {{"--seed", "-1"}},
               {{"--seed", "99999999999999999999"}},
               {{"--seed", "1.5"}},
               {{"--seed", ""}},
               {{"--races", "0"}},
               {{"--races", "-2"}},
               {{"--races", "99999999999"}},
               {{"--races", "1e3"}},
               {{"--width", "63"}},
               {{"--height", "nan"}},
               {{"--data-dir", ""}},
               {{"--assets", ""}},
               {{"--report", ""}},
               {{"--screenshot", ""}},
               {{"--ad-fill-rate", "1.5"}},
               {{"--ad-fill-rate", "-0.1"}},
               {{"--ad-load-latency", "nan"}},
               {{"--ad-init-delay", "-1"}},
               {{"--seed", std::string(400, '9')}},
               {{"--open-shop", "--autoplay", "careful"}},  // a driver would find the start screen covered
               {{"--open-shop", "--shop"}},
               {{"--open-shop"}, false}};  // headless, no race: it would never end
    for (const Case& c : bad) {
        std::vector<std::string> args{kBinary, "--headless", "--max-seconds", "1"};
        // Leaves just the binary and --headless. A case about --max-seconds then gives the flag
        // once, as in `--headless --max-seconds -3`, and does not depend on which of two values
        // wins.
        if (c.args[0] == "--max-seconds" || !c.timeLimit)
            args.resize(2);
        args.insert(args.end(), c.args.begin(), c.args.end());
        auto r = RunProcess(args, {}, 0, 15, 60000);
        SCOPED_TRACE(c.args[0] + " '" + c.args.back().substr(0, 40) + "'");
        EXPECT_EQ(r.exitCode, 2);
        // one short line, on standard error, naming the flag
        EXPECT_EQ(std::count(r.err.begin(), r.err.end(), '\n'), 1) << r.err;
        // The 400-digit seed puts this to the test: a message that echoed the whole value would be
        // too long.
        EXPECT_LT(r.err.size(), 160u) << r.err;
        EXPECT_NE(r.err.find(c.args[0]), std::string::npos) << r.err;
        EXPECT_TRUE(r.out.empty());
    }
}

TEST(CommandLine, HeadlessRunStopsAfterMaxSecondsAndCreatesDataFolder) {
    TempDir tmp;
    std::string dataDir = tmp.Path() + "/nested/data";
    // Neither `nested` nor `data` exists yet, so the run has to create both. Reaching the time
    // limit is a normal end, hence exit code 0.
    auto r = RunProcess({kBinary, "--headless", "--max-seconds", "2", "--data-dir", dataDir});
    EXPECT_EQ(r.exitCode, 0) << r.err;
    EXPECT_TRUE(std::filesystem::is_directory(dataDir));
    EXPECT_TRUE(std::filesystem::exists(dataDir + "/prefs.sqlite3"));
}

TEST(CommandLine, TerminationSignalQuitsCleanly) {
    TempDir tmp;
    // no time limit: only the signal ends it
    auto r = RunProcess({kBinary, "--headless", "--realtime", "--data-dir", tmp.Path()}, {}, 700, SIGTERM);
    // A handled signal is a normal end; a process killed by it would show 128 + 15 = 143.
    EXPECT_EQ(r.exitCode, 0) << r.err;
}

TEST(CommandLine, ABrokenLevelStopsAHeadlessRunWithTheReasonInsteadOfRacingForEver) {
    TempDir tmp;
    const std::filesystem::path assets = std::filesystem::path(tmp.Path()) / "assets";
    std::filesystem::copy(HOLDRACE_TEST_ASSETS, assets, std::filesystem::copy_options::recursive);
    {
        std::ofstream level(assets / "Resources/Prefabs/Levels/Level1.json", std::ios::trunc);
        level << R"({"name": "Level1", "components": [{"type": "Level", "index": )";
    }
    auto r =
        RunProcess({kBinary, "--headless", "--assets", assets.string(), "--data-dir", tmp.Path() + "/data"},
                   {}, 0, 15, 60000);
    EXPECT_EQ(r.exitCode, 1) << r.err;
    EXPECT_NE(r.err.find("Level1.json: line 1"), std::string::npos) << r.err;
    EXPECT_NE(r.err.find("race 1 cannot finish: it has no level"), std::string::npos) << r.err;
    EXPECT_TRUE(r.out.empty()) << "no race was finished: " << r.out;
}

TEST(CommandLine, WaypointsFarBeyondTheTrackAreLoadErrorsNotACrash) {
    // Three waypoints of the road's lane 1000 km away once built a road of millions of sections that
    // crashed the physics library's ray walk.
    TempDir tmp;
    const std::filesystem::path assets = std::filesystem::path(tmp.Path()) / "assets";
    std::filesystem::copy(HOLDRACE_TEST_ASSETS, assets, std::filesystem::copy_options::recursive);
    const std::filesystem::path file = assets / "Resources/Prefabs/Levels/Level1.json";
    nlohmann::json level = nlohmann::json::parse(std::ifstream(file));
    nlohmann::json& lane = level["children"][0]["children"][0];
    // The lane is reached by position, so its name is checked first: in a level laid out
    // differently the edit would hit something else.
    ASSERT_EQ(lane["name"], "Lane1");
    // Positions are in metres: 1e6 is 1000 km, ten times the 100 km limit named in the expected
    // error.
    for (int k : {5, 6, 7}) lane["children"][k]["position"] = {1e6, 0, 1e6};
    std::ofstream(file, std::ios::trunc) << level.dump();

    auto r = RunProcess({kBinary, "--headless", "--races", "1", "--assets", assets.string(), "--data-dir",
                         tmp.Path() + "/data", "--log-level", "error"},
                        {}, 0, 15, 120000);
    EXPECT_LT(r.exitCode, 128) << "ended by a signal: " << r.err;
    // Each of the three waypoints must be reported by its own path in the file, so the loader may
    // not stop at the first.
    for (int k : {5, 6, 7})
        EXPECT_NE(r.err.find(file.generic_string() + ": /children/0/children/0/children/" +
                             std::to_string(k) + "/position/0: number 1000000.0 is beyond 100 km"),
                  std::string::npos)
            << r.err;
}

TEST(CommandLine, ARaceThatNobodyCanFinishStopsTheRunLongAfterAnyRaceWouldHaveEnded) {
    TempDir tmp;
    const std::filesystem::path assets = std::filesystem::path(tmp.Path()) / "assets";
    std::filesystem::copy(HOLDRACE_TEST_ASSETS, assets, std::filesystem::copy_options::recursive);
    const std::filesystem::path file = assets / "Resources/Prefabs/Levels/Level1.json";
    nlohmann::json level = nlohmann::json::parse(std::ifstream(file));
    auto& children = level["children"];
    const auto before = children.size();
    // `value` gives "" for a child without a name, so such children are kept and do not throw. The
    // size check then proves that exactly one was removed.
    children.erase(std::remove_if(children.begin(), children.end(),
                                  [](const nlohmann::json& c) { return c.value("name", "") == "Finish"; }),
                   children.end());
    ASSERT_EQ(children.size(), before - 1) << "the level has a finish line to take away";
    std::ofstream(file, std::ios::trunc) << level.dump();

    // No time limit is given, so the run has to notice by itself that the race will not end.
    auto r = RunProcess({kBinary, "--headless", "--assets", assets.string(), "--data-dir",
                         tmp.Path() + "/data", "--log-level", "error"},
                        {}, 0, 15, 120000);
    EXPECT_EQ(r.exitCode, 1) << r.err;
    EXPECT_NE(r.err.find("race 1 cannot finish: nobody has reached the finish"), std::string::npos) << r.err;
}
