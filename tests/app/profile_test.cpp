// The `--profile` figures: fixed-size histograms whose percentiles match the sorted-list ones, and a
// profiler that records only when switched on and notes the first frame and the first race start.
#include "profile.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <limits>
#include <nlohmann/json.hpp>
#include <random>
#include <vector>

#include "game_fixture.h"

namespace {

/// The sorted-list percentile the report used before it kept histograms.
template <class T>
T SortedPercentile(std::vector<T> values, double p) {
    // The list is a copy, so sorting leaves the caller's values in their order.
    std::sort(values.begin(), values.end());
    // Rounds to the nearest rank: for {2, 9} and p 0.5 the index is 0.5 * 1 + 0.5 = 1, giving 9.
    // The list must not be empty, since size() - 1 would wrap around.
    size_t i = static_cast<size_t>(p * static_cast<double>(values.size() - 1) + 0.5);
    return values[std::min(i, values.size() - 1)];
}

TEST(CountHistogram, PercentilesAreExactUpToTheLastBucketAndTheMaximumAlways) {
    struct Case {
        const char* name;
        std::vector<int64_t> values;
    };
    std::vector<int64_t> ramp(1000);
    // 7919 and 1000 share no factor, so this gives each number from 0 to 999 once, out of order:
    // 0, 919, 838 and so on.
    for (size_t i = 0; i < ramp.size(); ++i) ramp[i] = static_cast<int64_t>((i * 7919) % 1000);
    const Case cases[] = {
        {"one value", {3}},
        {"mostly zero with a spike", {0, 0, 0, 0, 0, 0, 0, 0, 0, 23}},
        {"two values, even count", {2, 9}},
        {"a shuffled ramp", ramp},
        {"negative counts as zero", {-5, 0, 1}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        holdrace::CountHistogram h;
        for (int64_t v : c.values) h.Add(v);
        // The histogram has to count negatives as zero, so the reference list does the same: {-5,
        // 0, 1} becomes {0, 0, 1}.
        std::vector<int64_t> clamped = c.values;
        for (int64_t& v : clamped) v = std::max<int64_t>(v, 0);
        for (double p : {0.0, 0.25, 0.5, 0.9, 0.99, 1.0})
            EXPECT_EQ(h.Percentile(p), SortedPercentile(clamped, p)) << "p " << p;
        EXPECT_EQ(h.Max(), *std::max_element(c.values.begin(), c.values.end()));
        EXPECT_EQ(h.Count(), c.values.size());
    }

    // The maximum must be exact where the buckets are not: 100000 reads as 4095 as a percentile
    // but in full from Max().
    holdrace::CountHistogram big;
    big.Add(1);
    big.Add(100000);
    EXPECT_EQ(big.Percentile(1.0), 4095);  // the last bucket holds everything from there up
    EXPECT_EQ(big.Max(), 100000);
}

TEST(DurationHistogram, PercentilesAreWithinTheBucketWidthOfTheSortedListOnes) {
    // A fixed seed lets a failure be repeated.
    std::mt19937 random(7);
    std::lognormal_distribution<double> frameMs(-2.0, 1.5);  // a long tail, as frame times have
    std::vector<double> values;
    holdrace::DurationHistogram h;
    // Enough samples for the far tail: at p 0.999 the index is 19979, with 20 values ranked above
    // it.
    for (int i = 0; i < 20000; ++i) {
        values.push_back(frameMs(random));
        h.Add(values.back());
    }
    for (double p : {0.01, 0.5, 0.9, 0.99, 0.999}) {
        const double exact = SortedPercentile(values, p);
        // The tolerance is relative, 2.2 percent of the exact value: a frame of 0.135 ms may be
        // off by about 0.003 ms.
        EXPECT_NEAR(h.Percentile(p), exact, exact * 0.022) << "p " << p;
    }
    EXPECT_EQ(h.Max(), *std::max_element(values.begin(), values.end()));
}

TEST(DurationHistogram, ZeroNegativeAndBrokenValuesCountAsZeroAndHugeOnesStayBelowTheMaximum) {
    holdrace::DurationHistogram empty;
    EXPECT_EQ(empty.Percentile(0.5), 0.0);

    holdrace::DurationHistogram h;
    // NaN compares false with everything, so a test for negative values alone would let it
    // through. All three must land at zero and still be counted.
    for (double v : {0.0, -3.0, std::numeric_limits<double>::quiet_NaN()}) h.Add(v);
    EXPECT_EQ(h.Percentile(1.0), 0.0);
    EXPECT_EQ(h.Count(), 3u);
    h.Add(5e9);  // above the last bucket: counted there, reported no higher than what was seen
    EXPECT_GT(h.Percentile(1.0), 1e6);
    EXPECT_LE(h.Percentile(1.0), 5e9);
    EXPECT_EQ(h.Max(), 5e9);
}

class ProfiledRun : public gametest::GameTest {
protected:
    void SetUp() override {
        StartEngine("rules", 3);
        Scene().CreateObject("Bootstrap").AddComponent<gametest::RaceBootstrap<Managers::SkyBoxManager>>();
    }
    // The profiler is told of a frame only through this BeginFrame and EndFrame pair; the plain
    // RunUntilIdle calls in the tests have none around them.
    void ProfiledFrames(holdrace::Profiler& profiler, int count) {
        for (int i = 0; i < count; ++i) {
            profiler.BeginFrame();
            engine->RunFrame();
            profiler.EndFrame();
        }
    }
    nlohmann::json Report(const holdrace::Profiler& profiler) {
        return nlohmann::json::parse(profiler.Report(*engine));
    }
};

TEST_F(ProfiledRun, RecordsFramesAndNotesTheFirstFrameAndTheFirstRaceStart) {
    holdrace::Profiler profiler(true);
    ProfiledFrames(profiler, 10);
    RunUntilIdle();
    nlohmann::json before = Report(profiler);
    EXPECT_GT(before["frameCpuMsMedian"].get<double>(), 0.0);
    ASSERT_TRUE(before.contains("firstFrameSeconds"));
    EXPECT_FALSE(before.contains("firstRaceStartSeconds")) << "no race has begun";

    Game().StartGame();
    // One profiled frame after StartGame has to be enough for the race start to be noted.
    ProfiledFrames(profiler, 1);
    nlohmann::json after = Report(profiler);
    ASSERT_TRUE(after.contains("firstRaceStartSeconds"));
    EXPECT_GE(after["firstRaceStartSeconds"].get<double>(), after["firstFrameSeconds"].get<double>());
    // The first frame is noted once; later frames must not move it.
    EXPECT_EQ(after["firstFrameSeconds"], before["firstFrameSeconds"]);
    EXPECT_GT(after["peakResidentMiB"].get<double>(), 0.0);
}

// Much the same steps as above with the profiler off: the frame figures stay in the report as 0,
// while the two start times are left out.
TEST_F(ProfiledRun, ASwitchedOffProfilerRecordsNothing) {
    holdrace::Profiler profiler(false);
    ProfiledFrames(profiler, 10);
    RunUntilIdle();
    Game().StartGame();
    ProfiledFrames(profiler, 5);
    nlohmann::json report = Report(profiler);
    EXPECT_EQ(report["frameCpuMsMedian"].get<double>(), 0.0);
    EXPECT_EQ(report["frameCpuMsMax"].get<double>(), 0.0);
    EXPECT_FALSE(report.contains("firstFrameSeconds"));
    EXPECT_FALSE(report.contains("firstRaceStartSeconds"));
}

}  // namespace
