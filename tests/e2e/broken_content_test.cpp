// Broken content and broken output never crash or hang a headless run: it ends, with a line that
// names the file at fault. Each case in tests/data/broken/ is a set of files laid over a copy of the
// shipped assets (the same files seed the fuzz targets' corpus).
#include <gtest/gtest.h>

#include <filesystem>
#include <string>
#include <vector>

#include "run_process.h"

using testsupport::RunProcess;
using testsupport::TempDir;

namespace {

const std::string kBinary = HOLDRACE_BINARY;
const std::filesystem::path kBroken = std::filesystem::path(HOLDRACE_TEST_DATA) / "broken";

// What a sanitizer build prints when the run reads freed memory or overflows; never acceptable.
bool SanitizerReport(const std::string& err) {
    return err.find("AddressSanitizer") != std::string::npos ||
           err.find("LeakSanitizer") != std::string::npos || err.find("runtime error:") != std::string::npos;
}

struct Case {
    const char* name;     // folder under tests/data/broken
    const char* names;    // what the error line names (a resource path, or "" when the run is fine)
    int exitCode;         // -1: any orderly end (0, 1 or 2), decided by the loader's own rules
    const char* message;  // part of the line that says what happens, or ""
};

const Case kCases[] = {
    // the first race is won, the next level is cut short: the run stops, the driver reads nothing
    // of the level that is gone
    {"level2-truncated", "Prefabs/Levels/Level2", 1, "race 2 cannot finish: it has no level"},
    {"level1-garbage", "Prefabs/Levels/Level1", 1, "race 1 cannot finish: it has no level"},
    // a route far longer than a float counts in metres: the driver still finds the obstacles on it
    {"level1-long-circuit", "", 0, ""},
    // one waypoint of the lane the road follows 150 km away: a road that long must not take the run
    // down, however its builder bounds it
    {"level1-far-road", "", -1, ""},
    {"main-without-bootstrap", "Scenes/Main", 1, "no active object has an InitManager component"},
    {"physics-nan", "ProjectSettings/physics", -1, ""},
    {"physics-1e999", "ProjectSettings/physics", -1, ""},
    {"names-invalid-utf8", "Other/names", -1, ""},
};

TEST(BrokenContent, EveryCaseEndsInOrderWithALineNamingTheFile) {
    for (const Case& c : kCases) {
        SCOPED_TRACE(c.name);
        TempDir tmp;
        const std::filesystem::path assets = std::filesystem::path(tmp.Path()) / "assets";
        std::filesystem::copy(HOLDRACE_TEST_ASSETS, assets, std::filesystem::copy_options::recursive);
        ASSERT_TRUE(std::filesystem::is_directory(kBroken / c.name));
        std::filesystem::copy(
            kBroken / c.name, assets,
            std::filesystem::copy_options::recursive | std::filesystem::copy_options::overwrite_existing);

        auto r = RunProcess({kBinary, "--headless", "--autoplay", "careful", "--races", "3", "--seed", "1",
                             "--max-seconds", "200", "--assets", assets.string(), "--data-dir",
                             tmp.Path() + "/data", "--log-level", "warning"},
                            {}, 0, 15, 240000);
        EXPECT_FALSE(SanitizerReport(r.err)) << r.err;
        if (c.exitCode >= 0) {
            EXPECT_EQ(r.exitCode, c.exitCode) << r.err;
        } else {
            EXPECT_TRUE(r.exitCode == 0 || r.exitCode == 1 || r.exitCode == 2)
                << "exit code " << r.exitCode << "\n"
                << r.err;
        }
        if (*c.names) {
            bool named = false;
            size_t from = 0;
            while (!named && from < r.err.size()) {
                size_t end = r.err.find('\n', from);
                if (end == std::string::npos)
                    end = r.err.size();
                std::string line = r.err.substr(from, end - from);
                named = (line.find("[error]") != std::string::npos ||
                         line.find("[warning]") != std::string::npos) &&
                        line.find(c.names) != std::string::npos;
                from = end + 1;
            }
            EXPECT_TRUE(named) << "no error line names " << c.names << ":\n" << r.err;
        }
        if (*c.message) {
            EXPECT_NE(r.err.find(c.message), std::string::npos) << r.err;
        }
    }
}

// A race line that cannot be written is reported with the line itself, and the run stops with an
// error instead of playing on and losing every race after it.
TEST(BrokenOutput, AReportOnAFullDeviceIsAnErrorAndTheLineIsKeptInTheLog) {
    struct Case {
        const char* what;
        std::vector<std::string> args;
        const char* names;
    } cases[] = {
        {"--report /dev/full", {kBinary, "--report", "/dev/full"}, "/dev/full"},
        {"standard output on /dev/full",
         {"/bin/sh", "-c", "exec \"$0\" \"$@\" >/dev/full", kBinary},
         "standard output"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        TempDir tmp;
        std::vector<std::string> args = c.args;
        for (const char* a :
             {"--headless", "--races", "3", "--seed", "1", "--log-level", "error", "--data-dir"})
            args.push_back(a);
        args.push_back(tmp.Path());
        auto r = RunProcess(args, {}, 0, 15, 120000);
        EXPECT_EQ(r.exitCode, 1) << r.err;
        EXPECT_NE(
            r.err.find(std::string("race 1 cannot be written to ") + c.names + ": No space left on device"),
            std::string::npos)
            << r.err;
        EXPECT_NE(r.err.find(R"({"race":1,"result":)"), std::string::npos) << "the lost line is in the log";
        EXPECT_EQ(r.err.find("race 2"), std::string::npos) << "the run stopped at the first lost line";
    }
}

}  // namespace
