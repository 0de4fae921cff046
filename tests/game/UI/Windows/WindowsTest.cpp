// The screen flow: the window each game state creates, what each window holds, in which order, and when
// it goes away.
#include <gtest/gtest.h>

#include <functional>

#include "../ScreensFixture.h"
#include "GameEngine/UI/Effects/UIEffectDestroy.h"
#include "UI/Elements/Buttons/ReloadGameButton.h"
#include "UI/Elements/Buttons/RestartButton.h"
#include "UI/Elements/Buttons/StartButton.h"
#include "UI/Elements/LevelProgressUIElement.h"
#include "UI/Windows/GameOverWindow.h"
#include "UI/Windows/GameWindow.h"
#include "UI/Windows/LevelCompleteWindow.h"
#include "UI/Windows/StartWindow.h"
#include "UI/Windows/WaitingEnemyWindow.h"
#include "platform/prefs_store.h"

namespace screens_test {
namespace {

using UI::Elements::Buttons::ReloadGameButton;
using UI::Elements::Buttons::RestartButton;
using UI::Elements::Buttons::StartButton;

TEST_F(Screens, TheStartWindowHoldsItsChildrenNewestFirstBeforeItsTemplatesOwn) {
    Boot();
    EXPECT_EQ(Children(Foreground()), std::vector<std::string>{"StartWindow"});
    auto* window = Newest<UI::Windows::StartWindow>();
    ASSERT_NE(window, nullptr);
    EXPECT_EQ(
        Children(window->GetTransform()),
        (std::vector<std::string>{"ShopButton", "MoneyUIElement", "LevelProgressUIElement",
                                  "ChangeNicknameUIElement", "StartButton", "Title", "Hint", "SaveWarning"}));
    auto* strip = Newest<UI::Elements::LevelProgressUIElement>();
    ASSERT_NE(strip, nullptr);
    EXPECT_EQ(strip->Object().GetComponent<platform::ui::RectLayout>()->anchoredPosition,
              platform::Vector2(0, -200));
    // The notice is among the window's children in the list above, so what tells that it is not
    // shown is that Find does not return it.
    EXPECT_FALSE(Scene().Find("Foreground/StartWindow/SaveWarning")) << "saves work: no notice";
    EXPECT_EQ(log.Texts(platform::LogLevel::Error), std::vector<std::string>{});
}

TEST_F(Screens, EachStateCreatesItsWindowAndTheOldOneGoes) {
    Boot();
    ASSERT_TRUE(Tap(*Newest<StartButton>()));
    EXPECT_EQ(Game().gameState.Get(), State::Start);
    // The state changes within the tap, but the windows are compared only after a few frames, when
    // the start window has gone.
    Frames(3);
    EXPECT_EQ(Children(Foreground()), std::vector<std::string>{"GameWindow"});
    EXPECT_EQ(Children(Newest<UI::Windows::GameWindow>()->GetTransform()),
              (std::vector<std::string>{"RestartButton", "MiniMapUIElement", "CurrentLevelUIElement",
                                        "PlayerInputUIElement", "UltimateAbilityProgressUIElement"}));

    struct Case {
        const char* name;
        std::function<void()> end;
        const char* window;
        const char* caption;
    };
    // Both rows run in one game: the reload at the end of the first starts the race that the
    // second row ends. Each row therefore has to leave a lone GameWindow behind.
    const Case cases[] = {
        {"lost", [this] { Lose(); }, "GameOverWindow", "Continue"},
        {"won", [this] { Win(); }, "LevelCompleteWindow", "Claim"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        c.end();
        Frames(3);
        EXPECT_EQ(Children(Foreground()), std::vector<std::string>{c.window});
        auto* reload = Newest<ReloadGameButton>();
        ASSERT_NE(reload, nullptr);
        // Both end windows carry the same button class, so the caption is what tells the right one
        // was set up.
        EXPECT_EQ(reload->buttonText->text, c.caption);
        ASSERT_TRUE(Tap(*reload));
        EXPECT_EQ(Game().gameState.Get(), State::Start) << "straight into the next race";
        Frames(3);
        EXPECT_EQ(Children(Foreground()), std::vector<std::string>{"GameWindow"});
    }
    EXPECT_EQ(log.Texts(platform::LogLevel::Error), std::vector<std::string>{});
}

TEST_F(Screens, RestartPassesThroughAGameOverWindowThatHidesAtOnce) {
    Boot();
    ASSERT_TRUE(Tap(*Newest<StartButton>()));
    Frames(3);
    // Taken before the tap, because afterwards Newest would find the new race's window. The
    // pointer is used only before the next frame, while the old window still exists.
    auto* oldRace = Newest<UI::Windows::GameWindow>();
    ASSERT_TRUE(Tap(*Newest<RestartButton>()));
    EXPECT_EQ(Game().gameState.Get(), State::Start);
    // both new windows are on the layer, the race window first; the old race window is going
    std::vector<std::string> names;
    // No frame has run since the tap, so the old race window still counts as a child although its
    // destruction is requested. That is why GameWindow appears twice.
    for (int i = 0; i < Foreground().ChildCount(); ++i)
        names.push_back(Foreground().GetChild(i)->Object().Name());
    EXPECT_EQ(names, (std::vector<std::string>{"GameWindow", "GameOverWindow", "GameWindow"}));
    EXPECT_TRUE(oldRace->Object().IsDestroyRequested());
    Frames(1);  // the game-over window becomes ready in Start and hides
    EXPECT_EQ(Children(Foreground()), std::vector<std::string>{"GameWindow"});
    // More frames make sure that nothing joins or replaces the race window later.
    Frames(3);
    EXPECT_EQ(Children(Foreground()), std::vector<std::string>{"GameWindow"});
}

TEST_F(Screens, ManyRacesLeaveNoWindowBehind) {
    Boot();
    ASSERT_TRUE(Tap(*Newest<StartButton>()));
    Frames(3);
    // The baseline is taken in the first race, once its screen has settled, and includes objects
    // at every depth.
    const int objects = Descendants(Foreground());
    for (int race = 0; race < 50; ++race) {
        // Races 0, 3, 6 and so on up to 48 are won, 17 of the 50, and the other 33 are lost, so
        // both end windows come and go many times in mixed order.
        if (race % 3 == 0)
            Win();
        else
            Lose();
        Frames(2);
        // The next race is started directly on the game rather than through the end window's
        // button.
        Game().StartGame();
        Frames(3);
    }
    EXPECT_EQ(Children(Foreground()), std::vector<std::string>{"GameWindow"});
    // The names above cover only the top level; the count also catches leftovers inside the race
    // window.
    EXPECT_EQ(Descendants(Foreground()), objects)
        << "the race screen and its HUD, nothing of earlier screens";
}

TEST_F(Screens, TheWaitingWindowHidesTwoSecondsAfterItsFirstFrame) {
    Boot();
    auto* window = UI().elementsController->Create<UI::Windows::WaitingEnemyWindow>(
        GameEngine::UI::UILayer::Foreground, GameEngine::UI::UIIndex::Forward);
    ASSERT_NE(window, nullptr);
    Frames(1);  // its first frame
    // The two waits bracket the limit: for a lifetime of 2 seconds the window must still be there
    // at 1.9 and be gone at 2.1.
    Seconds(UI::Windows::WaitingEnemyWindow::WindowLifeTime - 0.1f);
    EXPECT_EQ(Children(Foreground()).front(), "WaitingEnemyWindow");
    Seconds(0.2f);
    // The start window is still on the layer, so there is a first child to compare once the
    // waiting window has gone.
    EXPECT_NE(Children(Foreground()).front(), "WaitingEnemyWindow");
}

TEST_F(Screens, TheStartWindowSaysSoWhenProgressCannotBeSaved) {
    // The process id keeps test processes running side by side out of each other's folder.
    // Whatever an earlier run left under the same name is removed before use.
    const auto dir =
        std::filesystem::temp_directory_path() / ("holdrace-screens-" + std::to_string(::getpid()));
    std::filesystem::remove_all(dir);
    platform::KeyValueStore holder(dir);  // another "process" holds the folder: the game's store is read-only
    Boot(dir);
    platform::SceneObject* notice = Scene().Find("Foreground/StartWindow/SaveWarning");
    ASSERT_NE(notice, nullptr);
    EXPECT_TRUE(notice->ActiveInHierarchy());
    // The engine is ended first, so the game's store is closed before its folder is deleted.
    engine.reset();
    std::filesystem::remove_all(dir);
}

}  // namespace
}  // namespace screens_test
