// The command line: the values at the edges of each flag's range are taken as written.
#include <gtest/gtest.h>

#include <cstdint>
#include <functional>
#include <limits>
#include <optional>
#include <string>
#include <vector>

#include "options.h"

namespace {

// Runs the parser on args as if they were typed after the program name. The test below takes an
// empty result to mean that the options were accepted.
std::optional<int> Parse(std::vector<std::string> args, holdrace::Options& out) {
    // The name goes in before the pointers are taken, because an insertion moves the strings they
    // would point to.
    args.insert(args.begin(), "holdrace");
    // These pointers reach into args and end with this call, so what out keeps must be its own
    // copy. No null pointer follows the last one; the count alone marks the end.
    std::vector<char*> argv;
    for (std::string& a : args) argv.push_back(a.data());
    return holdrace::ParseOptions(static_cast<int>(argv.size()), argv.data(), out);
}

TEST(Options, ValuesAtTheEdgesOfTheirRangesAreTakenAsWritten) {
    // The holds check looks only at the options its case is about; what names the case when it
    // fails.
    struct Case {
        std::vector<std::string> args;
        std::function<bool(const holdrace::Options&)> holds;
        const char* what;
    } cases[] = {
        {{"--seed", "0"}, [](auto& o) { return o.seed == 0 && o.seedGiven; }, "seed 0"},
        {{"--seed", "18446744073709551615"},
         [](auto& o) { return o.seed == std::numeric_limits<uint64_t>::max(); },
         "the largest seed"},
        {{"--max-seconds", "0"}, [](auto& o) { return o.maxSeconds == 0; }, "no time limit"},
        {{"--max-seconds", "2.5"}, [](auto& o) { return o.maxSeconds == 2.5; }, "a fraction of seconds"},
        {{"--max-seconds", "1e3"}, [](auto& o) { return o.maxSeconds == 1000; }, "an exponent"},
        {{"--races", "1"}, [](auto& o) { return o.races == 1; }, "one race"},
        {{"--races", "2147483647"},
         [](auto& o) { return o.races == std::numeric_limits<int>::max(); },
         "the most races"},
        {{"--width", "64", "--height", "8192"},
         [](auto& o) { return o.width == 64 && o.height == 8192; },
         "the window size limits"},
        {{"--screenshot", "a.png"}, [](auto& o) { return o.screenshotAt == 0; }, "a screenshot at once"},
        {{"--screenshot", "a.png", "--screenshot-at", "8"},
         [](auto& o) { return o.screenshot == "a.png" && o.screenshotAt == 8; },
         "a screenshot later"},
        {{"--ad-fill-rate", "0", "--ad-init-delay", "0", "--ad-load-latency", "0", "--ad-close-delay", "0"},
         [](auto& o) {
             // Zero has to stay apart from not given: the next case expects an init delay that was
             // left out to be below 0.
             return o.adFillRate == 0 && o.adInitDelay == 0 && o.adLoadLatency == 0 && o.adCloseDelay == 0;
         },
         "ads at once and never filled"},
        {{"--ad-fill-rate", "1", "--ad-load-latency", "12.5"},
         [](auto& o) { return o.adFillRate == 1 && o.adLoadLatency == 12.5 && o.adInitDelay < 0; },
         "every load filled, slowly; the start-up delay left to its default"},
        {{"--data-dir", " ", "--assets", "a"},
         [](auto& o) { return o.dataDir == " " && o.assetsDir == "a"; },
         "odd but real paths"},
    };
    // A fresh Options for each case keeps one case's values out of the next.
    for (const Case& c : cases) {
        holdrace::Options out;
        EXPECT_EQ(Parse(c.args, out), std::nullopt) << c.what;
        EXPECT_TRUE(c.holds(out)) << c.what;
    }
}

}  // namespace
