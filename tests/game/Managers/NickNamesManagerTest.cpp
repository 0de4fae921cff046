// Nicknames: the player's stored nickname and the rivals' random names.
#include <gtest/gtest.h>

#include <set>
#include <string>

#include "platform/log.h"
#include "platform/text.h"
#include "rules_fixture.h"

namespace rules_test {
namespace {

class NickNames : public RulesTest {
protected:
    Managers::NickNamesManager& Names() { return Manager<Managers::NickNamesManager>(); }
};

TEST_F(NickNames, ThePlayersNicknameStartsAsPlayerAndSurvivesARestart) {
    // Both boots below use this one directory, so the second can find the nickname that the first
    // stored.
    TempDir saves;
    Boot(saves.Path());
    EXPECT_EQ(Names().playerNickname.Get(), "Player");
    Names().SetPlayerNickName("Max");
    // The engine is stopped and the static state cleared before the second boot, so "Max" can come
    // back only through the saves directory and not from memory.
    StopEngine();
    GameEngine::Gameplay::BaseInitManager::ResetStaticState();
    Boot(saves.Path());
    EXPECT_EQ(Names().playerNickname.Get(), "Max");
}

TEST_F(NickNames, RivalsDrawTheirLabelsFromTheListOnEveryLevelChange) {
    Boot();
    std::vector<EnemyControl*> rivals;
    // Each rival gets its label before RunUntilIdle, so the label is in place when the level setup
    // names the rivals.
    for (int i = 0; i < 3; ++i) {
        EnemyControl& rival = AddRival(i);
        platform::SceneObject& label = Scene().CreateObject("Label", &rival.GetTransform());
        rival.nicknameText = &label.AddComponent<platform::TextLabel>();
        rivals.push_back(&rival);
    }
    RunUntilIdle();
    const std::set<std::string> list = {"Nova", "Kai99", "TurboTom"};
    // Two rivals may draw the same name, so the test asks for membership in the list and not for
    // distinct names.
    for (const EnemyControl* rival : rivals) {
        EXPECT_TRUE(list.contains(rival->nickName)) << rival->nickName;
        EXPECT_EQ(rival->nicknameText->text, rival->nickName);
        EXPECT_FALSE(rival->nicknameText->Enabled()) << "labels are hidden until the race starts";
    }
    Game().StartGame();
    for (const EnemyControl* rival : rivals) EXPECT_TRUE(rival->nicknameText->Enabled());
}

TEST_F(NickNames, AOneNameListNamesEveryRivalAndABrokenListFallsBackToAFixedName) {
    Boot();
    Names().Data->Parse(R"(["Lily_R"])", "test list");
    // With one entry the random draw has one possible result, so repeated draws can be compared
    // exactly.
    for (int i = 0; i < 5; ++i) EXPECT_EQ(Names().GetRandomNickname(), "Lily_R");

    platform::log::Capture log;
    // An object in place of an array discards the earlier list too: the next draw gives "Rival",
    // not "Lily_R".
    Names().Data->Parse(R"({"names": ["A"]})", "test list");
    EXPECT_EQ(log.Count("[NickNamesSettingsData::Parse] test list: expected a JSON array of names"), 1);
    EXPECT_EQ(Names().GetRandomNickname(), "Rival");

    // The number 7 and the empty string are dropped with one log line each, hence the count of 2,
    // and the remaining names keep their order.
    Names().Data->Parse(R"(["Nova", 7, "", "Kai99"])", "test list");
    EXPECT_EQ(Names().Data->NickNames, (std::vector<std::string>{"Nova", "Kai99"}));
    EXPECT_EQ(log.CountContaining("is not a name; skipped"), 2);
}

}  // namespace
}  // namespace rules_test
