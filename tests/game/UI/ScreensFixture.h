// The game's own scene on the shipped content with its screens: idle on the first level, the start
// window up. Presses go through the canvas at the engine's window size, as a finger's would.
#pragma once

#include <gtest/gtest.h>

#include <filesystem>
#include <memory>
#include <string>
#include <vector>

#include "GameEngine/UI/Elements/UIElement.h"
#include "Managers/GameManager.h"
#include "Managers/UIManager.h"
#include "game_fixture.h"
#include "game_types.h"
#include "platform/log.h"
#include "platform/ui.h"

namespace screens_test {

using GameEngine::Gameplay::State;

class Screens : public gametest::GameTest {
protected:
    /// The main scene on the shipped assets, saves in `dataDir` (in memory when empty), run until the start
    /// window is ready.
    void Boot(const std::filesystem::path& dataDir = {}) {
        platform::EngineSettings settings;
        settings.assetsDir = HOLDRACE_TEST_ASSETS;
        settings.dataDir = dataDir;
        settings.headless = true;
        settings.seed = 3;
        settings.types = gametest::GameTypes();
        engine = std::make_unique<platform::Engine>(settings);
        ASSERT_TRUE(engine->LoadScene("Scenes/Main"));
        RunUntilIdle();
        Frames(3);  // the window reaches its first frame, then its children theirs
    }

    /// The Foreground layer's root.
    platform::Transform& Foreground() {
        platform::SceneObject* layer = Scene().Find("Foreground");
        if (!layer)
            throw std::logic_error("no Foreground layer");
        return layer->GetTransform();
    }
    /// Names of the children of `parent`, first to last, leaving out those about to be destroyed.
    static std::vector<std::string> Children(const platform::Transform& parent) {
        std::vector<std::string> names;
        for (int i = 0; i < parent.ChildCount(); ++i) {
            const platform::SceneObject& child = parent.GetChild(i)->Object();
            if (!child.IsDestroyRequested())
                names.push_back(child.Name());
        }
        return names;
    }
    /// The newest element of type T that is not being destroyed; nullptr when there is none.
    template <class T>
    T* Newest() {
        T* found = nullptr;
        Scene().ForEachObjectOfType<T>([&](T& t) { found = &t; });
        return found;
    }
    /// A finger tap in the middle of the element, through the canvas.
    bool Tap(const GameEngine::UI::Elements::UIElement& element) {
        auto* rect = element.Object().GetComponent<platform::ui::RectLayout>();
        return rect && engine->UI().Tap(*rect);
    }
    /// Objects under `parent`, at any depth.
    static int Descendants(const platform::Transform& parent) {
        int n = 0;
        for (int i = 0; i < parent.ChildCount(); ++i) n += 1 + Descendants(*parent.GetChild(i));
        return n;
    }
    Managers::UIManager& UI() { return Manager<Managers::UIManager>(); }
    /// A race ends: a rival first, or the player first (as the finish line settles it).
    void Lose() { Game().GameOver(); }
    void Win() { Game().WinLevel(); }

    platform::log::Capture log;
};

}  // namespace screens_test
