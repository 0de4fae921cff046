/*
 * Builds a strip of level numbers and one part per rival from the current level. Init(State)
 * stores the outcome, and OnSystemReady then fetches the managers and calls the Init without
 * arguments, which writes the two texts and creates the parts. Each part gets its state from its
 * index compared with the rival beaten last. Every run of the build adds new copies to the list
 * and removes none, so it is meant to run once.
 */
#include "UI/Elements/LevelProgressUIElement.h"

#include <string>
#include <vector>

#include "GameEngine/Infrastracture/Singletons/SingletonManager.h"
#include "GameEngine/Utilities/Utils.h"
#include "Level.h"
#include "Managers/LevelManager.h"
#include "Managers/ProgressManager.h"
#include "UI/Elements/LevelPartUIElement.h"
#include "platform/log.h"
#include "platform/ui.h"

namespace UI::Elements {

using GameEngine::Infrastracture::Singletons::SingletonManager;

void LevelProgressUIElement::Init(State state) {
    _state = state;
}

void LevelProgressUIElement::OnSystemReady() {
    UIElement::OnSystemReady();
    _levelManager = SingletonManager::Get<Managers::LevelManager>();
    _progressManager = SingletonManager::Get<Managers::ProgressManager>();
    Init();
}

void LevelProgressUIElement::Init() {
    Level* level = _levelManager ? _levelManager->CurrentLevel.Get().Get() : nullptr;
    if (!level || !_progressManager) {
        platform::log::Error("[LevelProgressUIElement::Init] {0}: there is no current level to show",
                             Object().Name());
        return;
    }
    int shown = _progressManager->progressLevel.Get();
    const int total = level->TotalEnemyCount;
    const int remaining = level->enemyCount;
    // After the win over the last rival, a progressLevel of 6 shows 5 and 6; with rivals left, or
    // after a loss, it would show 6 and 7.
    if (remaining == 0 && _state == State::Complete)
        shown = shown - 1;

    // Missing fields are collected so that one message names them together, while the fields that
    // are present are still used.
    std::vector<std::string> missing;
    if (currentLevelText)
        currentLevelText->SetText(std::to_string(shown));
    else
        missing.emplace_back("currentLevelText");
    if (nextLevelText)
        nextLevelText->SetText(std::to_string(shown + 1));
    else
        missing.emplace_back("nextLevelText");
    if (!list)
        missing.emplace_back("list");
    if (!partTemplate || !partTemplate.RootHas<LevelPartUIElement>())
        missing.emplace_back("partTemplate (a LevelPartUIElement template)");
    if (!missing.empty()) {
        std::string names;
        for (const std::string& m : missing) names += (names.empty() ? "" : ", ") + m;
        platform::log::Error("[LevelProgressUIElement::Init] {0} has no {1}; the strip shows what it can",
                             Object().Name(), names);
    }
    // The parts need both the list and a fitting template; a missing level text does not stop
    // them.
    if (!list || !partTemplate || !partTemplate.RootHas<LevelPartUIElement>())
        return;

    // With a total of 5 and 2 remaining, k is 2: parts 0 and 1 are filled, part 2 is filling for
    // Complete, and parts 3 and 4 are empty. With no rival beaten, k is −1 and every part is
    // empty.
    const int k = total - remaining - 1;  // the rival beaten last
    for (int i = 0; i < total; ++i) {
        LevelPartUIElement::State state = LevelPartUIElement::State::Empty;
        if (i < k)
            state = LevelPartUIElement::State::Filled;
        else if (i == k)
            state = _state == State::Complete ? LevelPartUIElement::State::Filling
                                              : LevelPartUIElement::State::Filled;
        platform::SceneObject& copy = platform::Instantiate(partTemplate, *list);
        copy.SetName(GameEngine::Utilities::Utils::RemoveCloneFromName(copy.Name()));
        // Moving each copy to the end keeps the parts in index order, after any children the list
        // already had.
        copy.GetTransform().SetAsLastSibling();
        // The component is used without a null test because RootHas has confirmed that the
        // template's root carries it.
        copy.GetComponent<LevelPartUIElement>()->Init(state);
    }
}

}  // namespace UI::Elements
