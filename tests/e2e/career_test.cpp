// Whole headless careers, driven the way a player plays: the autoplay driver holds and releases the
// screen and presses the start buttons; the race lines on standard output are the record.
#include <gtest/gtest.h>
#include <nlohmann/json.hpp>

#include <map>
#include <set>
#include <sstream>

#include "platform/prefs_store.h"
#include "run_process.h"

using testsupport::RunProcess;
using testsupport::TempDir;

namespace {

const std::string kBinary = HOLDRACE_BINARY;

struct Career {
    std::vector<nlohmann::json> races;
    nlohmann::json profile;
    std::string rawRaces;  // the race lines exactly as printed
    int exitCode = -1;
    std::string err;
};

Career Play(const std::string& strategy, int races, int seed, const std::string& dataDir,
            std::vector<std::string> extra = {}) {
    std::vector<std::string> args{
        kBinary,  "--headless",         "--autoplay", strategy, "--races",     std::to_string(races),
        "--seed", std::to_string(seed), "--data-dir", dataDir,  "--log-level", "warning"};
    args.insert(args.end(), extra.begin(), extra.end());
    auto r = RunProcess(args, {}, 0, 15, 240000);
    Career c;
    c.exitCode = r.exitCode;
    c.err = r.err;
    std::istringstream lines(r.out);
    std::string line;
    while (std::getline(lines, line)) {
        if (line.empty())
            continue;
        nlohmann::json j = nlohmann::json::parse(line, nullptr, false);
        EXPECT_FALSE(j.is_discarded()) << "not JSON: " << line;
        if (j.is_discarded())
            continue;
        if (j.contains("profile")) {
            c.profile = j;
        } else {
            c.races.push_back(j);
            c.rawRaces += line + "\n";
        }
    }
    return c;
}

int Wins(const Career& c) {
    int wins = 0;
    for (const auto& r : c.races) wins += r["result"] == "won";
    return wins;
}

// Money paid per win by each level index, as the level templates set it.
const std::map<int, int> kReward = {{1, 35}, {2, 45}, {3, 55}, {4, 65}, {5, 80}};

}  // namespace

TEST(Career, CarefulCareerFollowsTheRulesOfProgressAndMoney) {
    TempDir data;
    Career c = Play("careful", 30, 1, data.Path());
    ASSERT_EQ(c.exitCode, 0) << c.err;
    ASSERT_EQ(c.races.size(), 30u);

    int expectedMoney = 0, expectedProgress = 1;
    for (size_t i = 0; i < c.races.size(); ++i) {
        const auto& r = c.races[i];
        SCOPED_TRACE(r.dump());
        EXPECT_EQ(r["race"], static_cast<int>(i) + 1);
        EXPECT_LE(r["seconds"].get<double>(), 90.0);
        EXPECT_GT(r["seconds"].get<double>(), 5.0);
        // no car held up on the road for long: a wedged car backs away or is put back
        ASSERT_TRUE(r.contains("stuckSeconds"));
        EXPECT_GE(r["stuckSeconds"].get<double>(), 0.0);
        EXPECT_LE(r["stuckSeconds"].get<double>(), 5.0);
        EXPECT_GE(r["rivals"].get<int>(), 1);
        EXPECT_LE(r["rivals"].get<int>(), r["levelRivals"].get<int>());
        bool won = r["result"] == "won";
        EXPECT_EQ(r["winner"] == "player", won);
        EXPECT_EQ(r["carId"], 0) << "a driver that does not shop drives the first car";
        if (won) {
            expectedMoney += kReward.at(r["levelIndex"].get<int>());
            // the progress level rises exactly when the last rival of a level is beaten
            if (r["rivals"] == 1)
                ++expectedProgress;
        }
        EXPECT_EQ(r["money"], expectedMoney);
        EXPECT_EQ(r["progressLevel"], expectedProgress);
    }

    // a second run on the same data folder goes on where the first stopped
    Career more = Play("careful", 2, 2, data.Path());
    ASSERT_EQ(more.exitCode, 0) << more.err;
    ASSERT_EQ(more.races.size(), 2u);
    const auto& last = c.races.back();
    const auto& next = more.races.front();
    bool nextWon = next["result"] == "won";
    int paid = nextWon ? kReward.at(next["levelIndex"].get<int>()) : 0;
    EXPECT_EQ(next["money"].get<int>(), last["money"].get<int>() + paid);
    EXPECT_GE(next["progressLevel"].get<int>(), last["progressLevel"].get<int>());
}

// With the shopping habit the driver buys a car on the end screen whenever it can pay for one, and drives
// it: between two race lines the money falls by the garage price exactly then, and the car changes to
// one never driven before. The save file ends with the money, the car and the cars owned of the lines.
TEST(Career, AShoppingCareerBuysCarsAndItsSavesHoldWhatItsRacesSay) {
    TempDir data;
    Career c = Play("careful", 60, 1, data.Path(), {"--shop"});
    ASSERT_EQ(c.exitCode, 0) << c.err;
    ASSERT_EQ(c.races.size(), 60u) << c.err;
    constexpr int Price = 150, Cars = 10;
    int money = 0, car = 0, bought = 0;
    std::set<int> owned{0};
    for (const auto& r : c.races) {
        SCOPED_TRACE(r.dump());
        const int reward = r["result"] == "won" ? kReward.at(r["levelIndex"].get<int>()) : 0;
        const int paid = money + reward - r["money"].get<int>();
        const bool couldBuy = money >= Price && static_cast<int>(owned.size()) < Cars;
        EXPECT_EQ(paid, couldBuy ? Price : 0) << "a car is bought exactly when one can be paid for";
        const int now = r["carId"].get<int>();
        if (paid == Price) {
            EXPECT_TRUE(owned.insert(now).second) << "the bought car is a new one, and the one driven";
            ++bought;
        } else {
            EXPECT_EQ(now, car) << "the car stays without a purchase";
        }
        money = r["money"].get<int>();
        car = now;
    }
    EXPECT_EQ(bought, Cars - 1) << "sixty races pay for every car";

    platform::KeyValueStore saves(data.Path());
    EXPECT_EQ(saves.GetInt("Money", -1), money);
    EXPECT_EQ(saves.GetInt("CurrentCarId", -1), car);
    for (int id = 0; id < Cars; ++id)
        EXPECT_EQ(saves.GetInt("IsShopElementOpened" + std::to_string(id), id == 0 ? 1 : 0) == 1,
                  owned.count(id) == 1)
            << "car " << id;
}

TEST(Career, CarefulWinsOftenButNotAlwaysAndIdleNeverWins) {
    TempDir careful, reckless, idle;
    Career c = Play("careful", 30, 1, careful.Path());
    Career r = Play("reckless", 30, 1, reckless.Path());
    Career i = Play("idle", 5, 1, idle.Path());
    ASSERT_EQ(c.races.size(), 30u) << c.err;
    ASSERT_EQ(r.races.size(), 30u) << r.err;
    ASSERT_EQ(i.races.size(), 5u) << i.err;
    for (const Career* career : {&r, &i})
        for (const auto& race : career->races) {
            EXPECT_LE(race["seconds"].get<double>(), 90.0) << race.dump();
            EXPECT_LE(race.value("stuckSeconds", 99.0), 5.0) << race.dump();
        }
    int carefulWins = Wins(c);
    EXPECT_GE(carefulWins, 15) << c.rawRaces;
    EXPECT_LE(carefulWins, 27) << c.rawRaces;
    EXPECT_EQ(Wins(i), 0) << i.rawRaces;
}

// Holding all the way is hit at the obstacles and loses races that timing them wins.
TEST(Career, RecklessWinsLessOftenThanCareful) {
    TempDir careful, reckless;
    Career c = Play("careful", 30, 1, careful.Path());
    Career r = Play("reckless", 30, 1, reckless.Path());
    ASSERT_EQ(c.races.size(), 30u) << c.err;
    ASSERT_EQ(r.races.size(), 30u) << r.err;
    EXPECT_LT(Wins(r), Wins(c)) << r.rawRaces;
}

TEST(Career, SameSeedAndStrategyPrintTheSameRaces) {
    TempDir a, b;
    Career first = Play("careful", 4, 7, a.Path());
    Career second = Play("careful", 4, 7, b.Path());
    ASSERT_EQ(first.races.size(), 4u) << first.err;
    EXPECT_EQ(first.rawRaces, second.rawRaces);
}

TEST(Career, DefaultHeadlessRunPlaysOneCarefulRace) {
    TempDir data;
    auto r = RunProcess({kBinary, "--headless", "--data-dir", data.Path(), "--log-level", "error"});
    EXPECT_EQ(r.exitCode, 0) << r.err;
    std::istringstream lines(r.out);
    std::string line;
    int count = 0;
    while (std::getline(lines, line)) count += !line.empty();
    EXPECT_EQ(count, 1) << r.out;
}

TEST(Career, ProfileReportsFramesAndMemory) {
    TempDir data;
    Career c = Play("careful", 1, 3, data.Path(), {"--profile"});
    ASSERT_EQ(c.exitCode, 0) << c.err;
    ASSERT_TRUE(c.profile.is_object());
    for (const char* key :
         {"gameSeconds", "wallSeconds", "speedRatio", "frames", "physicsSteps", "frameCpuMsMedian",
          "frameCpuMs99", "frameCpuMsMax", "allocationsPerFrameMedian", "allocationsPerFrameMax",
          "firstFrameSeconds", "firstRaceStartSeconds", "peakResidentMiB"})
        EXPECT_TRUE(c.profile.contains(key)) << key;
    EXPECT_GT(c.profile["frames"].get<int>(), 100);
    EXPECT_LE(c.profile["firstFrameSeconds"].get<double>(), c.profile["firstRaceStartSeconds"].get<double>());
}
