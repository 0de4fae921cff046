// The leaderboard on the shipped content: who stands where after a win and after a loss, the single
// racer, and boards that cannot hold the race.
#include <gtest/gtest.h>

#include <functional>
#include <ostream>
#include <string>
#include <vector>

#include "PanelsFixture.h"
#include "UI/Elements/LeaderboardNicknameElement.h"
#include "UI/Elements/LeaderboardUIElement.h"
#include "platform/ui.h"

namespace panels_test {
namespace {

using UI::Elements::LeaderboardNicknameElement;
using UI::Elements::LeaderboardUIElement;

/// A shown row as the player reads it: "[first] Name", "2. Name", or "[last] Name" with " (grey)" when
/// the row has the last-place look (grey background, white nickname).
std::string Describe(const LeaderboardNicknameElement& row) {
    std::string place;
    if (row.icon->Object().ActiveSelf())
        place = row.icon->sprite == row.firstPlaceIcon  ? "[first]"
                : row.icon->sprite == row.lastPlaceIcon ? "[last]"
                                                        : "[?]";
    if (row.placeText->Object().ActiveSelf())
        place += row.placeText->text;
    const float grey = LeaderboardNicknameElement::LastPlaceGrey;
    const bool lastLook = row.background->color == platform::Color(grey, grey, grey, 1) &&
                          row.nicknameText->color == platform::Color::White();
    return place + " " + row.nicknameText->text + (lastLook ? " (grey)" : "");
}

/// The shown rows, top to bottom.
std::vector<std::string> Shown(const LeaderboardUIElement& board) {
    std::vector<std::string> out;
    for (const LeaderboardNicknameElement* row : board.elements)
        if (row && row->Object().ActiveSelf())
            out.push_back(Describe(*row));
    return out;
}

class Leaderboard : public Panels {
protected:
    LeaderboardUIElement& Board(LeaderboardUIElement::State state) {
        LeaderboardUIElement& board = Create<LeaderboardUIElement>();
        board.Init(state);
        return board;
    }
};

TEST_F(Leaderboard, AfterAWinThePlayerIsFirstAndTheLastRivalHasTheLastPlaceLook) {
    WinRace();  // 2 of 3 rivals left
    Manager<Managers::NickNamesManager>().SetPlayerNickName("Max");
    LeaderboardUIElement& board = Board(LeaderboardUIElement::State::Complete);
    Frames(1);
    EXPECT_EQ(Shown(board),
              (std::vector<std::string>{"[first] Max", "2. " + RivalName(0), "3. " + RivalName(1),
                                        "[last] " + RivalName(2) + " (grey)"}));
    EXPECT_EQ(Errors(), std::vector<std::string>{});
}

TEST_F(Leaderboard, AfterALossWithTwoRivalsLeftThePlayerIsThirdInTheLastPlaceLook) {
    WinRace();
    LoseRace();
    LeaderboardUIElement& board = Board(LeaderboardUIElement::State::Fail);
    Frames(1);
    EXPECT_EQ(Shown(board), (std::vector<std::string>{"[first] " + RivalName(0), "2. " + RivalName(1),
                                                      "[last] " + PlayerName() + " (grey)"}));
    EXPECT_EQ(Errors(), std::vector<std::string>{});
}

TEST_F(Leaderboard, ASingleRacerGetsTheFirstPlaceLook) {
    CurrentLevel().enemyCount = 0;
    LeaderboardUIElement& board = Board(LeaderboardUIElement::State::Fail);
    Frames(1);
    EXPECT_EQ(Shown(board), std::vector<std::string>{"[first] Player"});
    EXPECT_EQ(Errors(), std::vector<std::string>{});
}

struct ShortCase {
    const char* name;
    std::function<void(LeaderboardUIElement&, GameAgentsHolder&)> spoil;
    std::vector<int> rivalsShown;  // the rivals shown, top to bottom; the player is last when shown
    bool playerShown;
};
void PrintTo(const ShortCase& c, std::ostream* out) {
    *out << c.name;
}

class Short : public Leaderboard, public ::testing::WithParamInterface<ShortCase> {};

// A lost race on the level of three rivals: four racers, on a board or in a scene that cannot hold them.
TEST_P(Short, ShowsWhatFitsAndLogsOneError) {
    const ShortCase& c = GetParam();
    LoseRace();
    LeaderboardUIElement& board = Board(LeaderboardUIElement::State::Fail);
    c.spoil(board, Agents());
    ASSERT_EQ(Errors(), std::vector<std::string>{});
    Frames(1);

    std::vector<std::string> expected;
    const char* places[] = {"[first] ", "2. ", "3. "};
    for (size_t i = 0; i < c.rivalsShown.size(); ++i)
        expected.push_back(places[i] + RivalName(c.rivalsShown[i]));
    if (c.playerShown)
        expected.push_back("[last] Player (grey)");
    EXPECT_EQ(Shown(board), expected);
    const auto errors = Errors();
    ASSERT_EQ(errors.size(), 1u);
    EXPECT_EQ(errors[0].rfind("[LeaderboardUIElement::Init] LeaderboardUIElement: ", 0), 0u) << errors[0];
}

INSTANTIATE_TEST_SUITE_P(
    Spoilt, Short,
    ::testing::Values(ShortCase{"MoreRacersThanRows",
                                [](LeaderboardUIElement& b, GameAgentsHolder&) { b.elements.resize(3); },
                                {0, 1, 2},
                                false},
                      ShortCase{"FewerRivalsInTheScene",
                                [](LeaderboardUIElement&, GameAgentsHolder& a) { a.enemyControls.resize(2); },
                                {0, 1},
                                true},
                      ShortCase{"ANullRow",
                                [](LeaderboardUIElement& b, GameAgentsHolder&) { b.elements[2] = nullptr; },
                                {0, 1},
                                true}),
    [](const auto& info) { return std::string(info.param.name); });

}  // namespace
}  // namespace panels_test
