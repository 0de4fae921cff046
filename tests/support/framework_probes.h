// Singletons, behaviours and a bootstrap that write what happens to them into one journal.
#pragma once

#include <functional>
#include <string>
#include <utility>
#include <vector>

#include "GameEngine/Gameplay/BaseInitManager.h"
#include "GameEngine/Gameplay/State.h"
#include "GameEngine/Infrastracture/BehaviourExtended.h"
#include "GameEngine/Infrastracture/Interfaces/IApplicationPause.h"
#include "GameEngine/Infrastracture/Interfaces/IAwake.h"
#include "GameEngine/Infrastracture/Interfaces/IFixedUpdate.h"
#include "GameEngine/Infrastracture/Interfaces/IQuit.h"
#include "GameEngine/Infrastracture/Interfaces/IUpdate.h"
#include "GameEngine/Infrastracture/Singletons/Singleton.h"
#include "GameEngine/Infrastracture/Singletons/SingletonManager.h"
#include "GameEngine/Infrastracture/Singletons/SingletonWithGameState.h"
#include "platform/log.h"

namespace framework_test {

using GameEngine::Gameplay::State;
namespace Interfaces = GameEngine::Infrastracture::Interfaces;
namespace Singletons = GameEngine::Infrastracture::Singletons;

/// What happened, in order. Lines "New game state: …" written to the log are merged in as "log:<state>",
/// so the journal shows where the state log line falls among the hooks.
class Journal {
public:
    void Add(std::string entry) {
        Sync();
        entries_.push_back(std::move(entry));
    }
    /// Everything since the last Take.
    std::vector<std::string> Take() {
        Sync();
        return std::exchange(entries_, {});
    }

private:
    void Sync() {
        static const std::string prefix = "New game state: ";
        std::vector<std::string> lines;
        for (const std::string& line : capture_.Texts(platform::LogLevel::Info))
            if (line.rfind(prefix, 0) == 0)
                lines.push_back("log:" + line.substr(prefix.size()));
        for (size_t i = seenLogLines_; i < lines.size(); ++i) entries_.push_back(lines[i]);
        seenLogLines_ = lines.size();
    }

    platform::log::Capture capture_;
    std::vector<std::string> entries_;
    size_t seenLogLines_ = 0;
};

/// A plain singleton with every loop interface; `name` tells instances apart in the journal.
class LoopProbe : public Singletons::Singleton,
                  public Interfaces::IAwake,
                  public Interfaces::IUpdate,
                  public Interfaces::IFixedUpdate,
                  public Interfaces::IApplicationPause,
                  public Interfaces::IQuit {
public:
    LoopProbe(Journal& journal, std::string name) : journal_(journal), name_(std::move(name)) {}
    void Awake() override { journal_.Add(name_ + ".Awake"); }
    void Update() override { journal_.Add(name_ + ".Update"); }
    void FixedUpdate() override { journal_.Add(name_ + ".FixedUpdate"); }
    void OnApplicationPause(bool pause) override {
        journal_.Add(name_ + ".Pause(" + (pause ? "true" : "false") + ")");
    }
    void OnApplicationQuit() override { journal_.Add(name_ + ".Quit"); }

    int readyCalls = 0;
    bool registeredWhenReady = false;

protected:
    void OnSystemReady() override {
        ++readyCalls;
        registeredWhenReady = Singletons::SingletonManager::Contains(*this);
        journal_.Add(name_ + ".OnSystemReady(" + std::to_string(Singletons::SingletonManager::Count()) +
                     " registered)");
    }

    Journal& journal_;
    std::string name_;
};

/// A singleton with no loop interface at all.
class QuietProbe : public Singletons::Singleton {
public:
    using Singleton::isInited;
};

/// A manager reacting to the game state.
class StateManagerProbe : public Singletons::SingletonWithGameState {
public:
    StateManagerProbe(Journal& journal, std::string name) : journal_(journal), name_(std::move(name)) {}

protected:
    void OnStateChanged(State state) override {
        journal_.Add(name_ + ".OnStateChanged(" + ToString(state) + ")");
    }
    void OnGameIdle() override { journal_.Add(name_ + ".OnGameIdle"); }
    void OnGameStarted() override { journal_.Add(name_ + ".OnGameStarted"); }
    void OnGameOver() override { journal_.Add(name_ + ".OnGameOver"); }
    void OnLevelPassed() override { journal_.Add(name_ + ".OnLevelPassed"); }

private:
    Journal& journal_;
    std::string name_;
};

/// A scene behaviour reacting to the game state. Set `journal` and `name` before its first frame.
class StateBehaviourProbe : public GameEngine::Infrastracture::BehaviourExtended {
public:
    Journal* journal = nullptr;
    std::string name = "behaviour";

protected:
    void OnSystemReady() override {
        Note("OnSystemReady");
        BehaviourExtended::OnSystemReady();
    }
    void OnStateChanged(State state) override { Note("OnStateChanged(" + ToString(state) + ")"); }
    void OnGameIdle() override { Note("OnGameIdle"); }
    void OnGameStarted() override { Note("OnGameStarted"); }
    void OnGameOver() override { Note("OnGameOver"); }
    void OnLevelPassed() override { Note("OnLevelPassed"); }

private:
    void Note(const std::string& what) {
        if (journal)
            journal->Add(name + "." + what);
    }
};

/// A bootstrap whose creation list is given by the test.
class TestBootstrap : public GameEngine::Gameplay::BaseInitManager {
public:
    using CreationList = std::function<void(TestBootstrap&)>;
    explicit TestBootstrap(CreationList list = {}) : list_(std::move(list)) {}

    template <class T, class... Args>
    T& Create(Args&&... args) {
        return CreateSingleton<T>(std::forward<Args>(args)...);
    }
    template <class... T, class... Without>
    void CreateAll(GameEngine::Gameplay::SingletonList<T...> list,
                   GameEngine::Gameplay::SingletonList<Without...> without = {}) {
        CreateSingletons(list, without);
    }

protected:
    void InitSingletons() override {
        if (list_)
            list_(*this);
        BaseInitManager::InitSingletons();
    }

private:
    CreationList list_;
};

}  // namespace framework_test
