// The game's own scene on the shipped content, idle on its first level with every manager ready, for the
// HUD elements: they are made from their shipped templates by the UI manager's factory, on the
// Foreground layer, as the windows make them.
#pragma once

#include <gtest/gtest.h>

#include <functional>
#include <memory>
#include <stdexcept>
#include <string>
#include <vector>

#include "GameEngine/UI/Controllers/UIElementsController.h"
#include "GameEngine/UI/Elements/UIWindow.h"
#include "Managers/MoneyManager.h"
#include "Managers/ProgressManager.h"
#include "Managers/ScoreManager.h"
#include "Managers/UIManager.h"
#include "Managers/UltimateAbilityManager.h"
#include "game_fixture.h"
#include "game_types.h"
#include "platform/log.h"
#include "platform/ui.h"

namespace hud_test {

using GameEngine::Gameplay::State;
using GameEngine::UI::UIIndex;
using GameEngine::UI::UILayer;
using Managers::UltimateAbilityState;

class HudTest : public gametest::GameTest {
protected:
    void SetUp() override { Boot(); }

    /// The main scene on the shipped assets, idle, its level's objects past their first frame; nothing
    /// logged an error on the way.
    void Boot() {
        platform::EngineSettings settings;
        settings.assetsDir = HOLDRACE_TEST_ASSETS;
        settings.headless = true;
        settings.types = gametest::GameTypes();
        engine = std::make_unique<platform::Engine>(settings);
        ASSERT_TRUE(engine->LoadScene("Scenes/Main"));
        // The game's own windows would cover and repeat the elements under test: each one is taken away
        // before it comes up.
        engine->AddInputObserver([this] {
            for (auto* window : Scene().FindObjectsOfType<GameEngine::UI::Elements::UIWindow>()) {
                window->Object().SetActive(false);
                Scene().Destroy(window->Object());
            }
        });
        RunUntilIdle();
        Frames(1);
        ASSERT_EQ(log.Texts(platform::LogLevel::Error), std::vector<std::string>{});
    }

    /// A new T from its template on the Foreground layer, first among its siblings. It reaches its first
    /// frame (and readiness) at the next frame, so fields may be changed before that.
    template <class T>
    T& Create() {
        T* element = Manager<Managers::UIManager>().elementsController->Create<T>(UILayer::Foreground,
                                                                                  UIIndex::Forward);
        if (!element)
            throw std::logic_error("the element's template did not make one");
        return *element;
    }
    /// Create, then one frame: the element is ready and has run the current state's hook.
    template <class T>
    T& CreateReady() {
        T& element = Create<T>();
        Frames(1);
        EXPECT_TRUE(element.IsReady());
        return element;
    }

    /// The start button's press: the state becomes Start (every hook runs inside the call).
    void StartRace() { Game().StartGame(); }

    /// An element listening to the managers' values leaves no listener behind when it is destroyed:
    /// each of `listenerCounts` is back where it was before the element, and `change` (which sets the
    /// values it listened to) then calls nothing that is gone.
    template <class T>
    void ExpectListenersLeaveWithTheElement(const std::vector<std::function<size_t()>>& listenerCounts,
                                            const std::function<void()>& change) {
        std::vector<size_t> before;
        for (const auto& count : listenerCounts) before.push_back(count());
        T& element = CreateReady<T>();
        for (size_t i = 0; i < listenerCounts.size(); ++i)
            EXPECT_EQ(listenerCounts[i](), before[i] + 1) << "value " << i << " while the element lives";
        Scene().Destroy(element.Object());
        Frames(1);
        for (size_t i = 0; i < listenerCounts.size(); ++i)
            EXPECT_EQ(listenerCounts[i](), before[i]) << "value " << i << " after the element is gone";
        change();
        Frames(1);
    }

    static std::string TextOf(const platform::Handle<platform::ui::Text>& text) {
        return text ? text->text : "<no text>";
    }

    Managers::ScoreManager& Scores() { return Manager<Managers::ScoreManager>(); }
    Managers::ProgressManager& Progress() { return Manager<Managers::ProgressManager>(); }
    Managers::UltimateAbilityManager& Ulta() { return Manager<Managers::UltimateAbilityManager>(); }
    Managers::MoneyManager& Money() { return Manager<Managers::MoneyManager>(); }

    platform::log::Capture log;  // from before the engine starts
};

}  // namespace hud_test
