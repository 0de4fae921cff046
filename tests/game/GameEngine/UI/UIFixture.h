// A headless engine on the test UI content (tests/data/ui) with a bootstrap of the game manager, the
// main-thread dispatch and the UI manager, and small element types that note what happens to them.
#pragma once

#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <vector>

#include "GameEngine/Gameplay/BaseInitManager.h"
#include "GameEngine/Infrastracture/Singletons/SingletonManager.h"
#include "GameEngine/UI/Elements/UIElement.h"
#include "GameEngine/UI/Elements/UIWindow.h"
#include "MainThreadManager.h"
#include "Managers/GameManager.h"
#include "Managers/UIManager.h"
#include "RegisterTypes.h"
#include "framework_probes.h"
#include "platform/engine.h"
#include "platform/log.h"
#include "platform/registry.h"

namespace ui_test {

using GameEngine::Gameplay::State;
using GameEngine::UI::UIIndex;
using GameEngine::UI::UILayer;

/// Counts its readiness and the state hooks it receives.
class ProbeElement : public GameEngine::UI::Elements::UIElement {
public:
    int readiness = 0;
    std::vector<State> hooks;

protected:
    void OnSystemReady() override {
        // The base step has to run as well; the counter only notes that the call came.
        UIElement::OnSystemReady();
        ++readiness;
    }
    void OnGameIdle() override { hooks.push_back(State::Idle); }
    void OnGameStarted() override { hooks.push_back(State::Start); }
};
// These types stay empty because the factory chooses the template by type name: what distinguishes
// them is the content made for each.
class ProbeWindow : public GameEngine::UI::Elements::UIWindow {};
class BareWindow : public GameEngine::UI::Elements::UIWindow {};
class MisnamedElement : public GameEngine::UI::Elements::UIElement {};
class NotAnElement : public GameEngine::UI::Elements::UIElement {};
class NoTemplateElement : public GameEngine::UI::Elements::UIElement {};
class FadeWindow : public GameEngine::UI::Elements::UIWindow {};
class VisibleWindow : public GameEngine::UI::Elements::UIWindow {};
class ProbeButton : public GameEngine::UI::Elements::UIElement {};
class FlippedElement : public GameEngine::UI::Elements::UIElement {};

// Builds the registry the engine receives: platform types and game types first, then the test
// elements. A new element type for these tests has to be added here as well as to the content.
inline std::shared_ptr<const platform::TypeRegistry> UITestTypes() {
    auto types = std::make_shared<platform::TypeRegistry>();
    platform::RegisterTypes(*types);
    ::RegisterTypes(*types);
    types->RegisterComponent<ProbeElement>("ProbeElement");
    types->RegisterComponent<ProbeWindow>("ProbeWindow");
    types->RegisterComponent<BareWindow>("BareWindow");
    types->RegisterComponent<MisnamedElement>("MisnamedElement");
    types->RegisterComponent<NotAnElement>("NotAnElement");
    // Registered like the others, so the only thing that fails for it is loading the template.
    types->RegisterComponent<NoTemplateElement>("NoTemplateElement");
    types->RegisterComponent<FadeWindow>("FadeWindow");
    types->RegisterComponent<VisibleWindow>("VisibleWindow");
    types->RegisterComponent<ProbeButton>("ProbeButton");
    types->RegisterComponent<FlippedElement>("FlippedElement");
    return types;
}

class UITest : public ::testing::Test {
protected:
    /// The engine on the test content folder `content` (tests/data/`content`).
    explicit UITest(const std::string& content = "ui") {
        // The managers' static state outlives an engine, so it is cleared before this one starts;
        // otherwise a test could meet leftovers of the previous one.
        GameEngine::Gameplay::BaseInitManager::ResetStaticState();
        platform::EngineSettings settings;
        settings.assetsDir = std::string(HOLDRACE_TEST_DATA) + "/" + content;
        // No window is opened; frames advance only when a test calls Frames.
        settings.headless = true;
        settings.types = UITestTypes();
        engine = std::make_unique<platform::Engine>(settings);
        Scene()
            .CreateObject("Bootstrap")
            .AddComponent<framework_test::TestBootstrap>([](framework_test::TestBootstrap& b) {
                b.Create<Managers::GameManager>();
                b.Create<MainThreadManager>();  // delivers the delayed move to Idle
                b.Create<Managers::UIManager>();
            });
        // Lets the bootstrap run, so that Factory() works from the first line of a test. Time has
        // therefore already advanced by one frame when the body begins.
        Frames(1);
    }
    ~UITest() override {
        // The engine goes first, while the static state its objects may refer to still exists;
        // only then is that state cleared.
        engine.reset();
        GameEngine::Gameplay::BaseInitManager::ResetStaticState();
    }

    platform::Scene& Scene() { return engine->GetScene(); }
    // Each step is one full engine frame, including the removal of objects whose destruction was
    // requested.
    void Frames(int n) {
        for (int i = 0; i < n; ++i) engine->RunFrame();
    }
    // Dereferences the singleton without a check, so it is valid only while the engine runs and
    // the bootstrap has created the UI manager.
    Managers::UIManager& UI() {
        return *GameEngine::Infrastracture::Singletons::SingletonManager::Get<Managers::UIManager>();
    }
    GameEngine::UI::Controllers::UIElementsController& Factory() { return *UI().elementsController; }
    // Counts top-level objects with this name, leaving out those that are about to be destroyed
    // but stay in the scene until the frame handles them.
    int RootsNamed(const std::string& name) {
        int n = 0;
        for (platform::SceneObject* o : Scene().Roots()) n += o->Name() == name && !o->IsDestroyRequested();
        return n;
    }

    // Declared before the engine on purpose: members are built in this order and destroyed in
    // reverse, so the capture also covers startup and shutdown.
    platform::log::Capture log;  // from before the engine starts
    std::unique_ptr<platform::Engine> engine;
};

}  // namespace ui_test
