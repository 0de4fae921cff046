/*
 * Assigns the racers of the current level to the rows of a board, with the player at the top or
 * the bottom depending on the stored state. Init(State) only stores that state; OnSystemReady then
 * fetches the managers and calls the Init without arguments, which does the filling. The racer
 * count comes from the level, the rivals' names from the scene's agents and the player's name from
 * the nickname manager, so these sources are checked against each other racer by racer.
 */
#include "UI/Elements/LeaderboardUIElement.h"

#include <algorithm>
#include <string>

#include "EnemyControl.h"
#include "GameAgentsHolder.h"
#include "GameEngine/Infrastracture/Singletons/SingletonManager.h"
#include "Level.h"
#include "Managers/LevelManager.h"
#include "Managers/NickNamesManager.h"
#include "UI/Elements/LeaderboardNicknameElement.h"
#include "platform/log.h"

namespace UI::Elements {

using GameEngine::Infrastracture::Singletons::SingletonManager;

void LeaderboardUIElement::Init(State state) {
    _state = state;
}

void LeaderboardUIElement::OnSystemReady() {
    UIElement::OnSystemReady();
    _levelManager = SingletonManager::Get<Managers::LevelManager>();
    _nickNamesManager = SingletonManager::Get<Managers::NickNamesManager>();
    Init();
}

void LeaderboardUIElement::Init() {
    // Hiding comes before the early returns, so rows from the template do not show when there is
    // no level, and rows beyond the racer count stay hidden.
    for (LeaderboardNicknameElement* row : elements)
        if (row)
            row->Object().SetActive(false);

    Level* level = _levelManager ? _levelManager->CurrentLevel.Get().Get() : nullptr;
    if (!level || !_nickNamesManager) {
        platform::log::Error("[LeaderboardUIElement::Init] {0}: there is no current level to show",
                             Object().Name());
        return;
    }
    const std::string nickname = _nickNamesManager->playerNickname.Get();
    // With an enemyCount of 2, Complete gives 3 rivals and 4 places, while Fail gives 2 rivals and
    // 3 places.
    const int count = level->enemyCount + (_state == State::Complete ? 1 : 0);
    if (count < 0)
        return;
    const int placeNumber = count + 1;

    const std::vector<platform::Handle<EnemyControl>>& enemies =
        GameAgentsHolder::GetInstance(GetScene()).enemyControls;
    int leftOut = 0;
    // One racer: `enemy` −1 is the player.
    auto fill = [&](int row, int place, int enemy) {
        // The rows and the rivals are separate lists whose lengths need not match the level's
        // count, so each index is checked against its own list.
        LeaderboardNicknameElement* element =
            row < static_cast<int>(elements.size()) ? elements[static_cast<size_t>(row)] : nullptr;
        const EnemyControl* rival = enemy >= 0 && enemy < static_cast<int>(enemies.size())
                                        ? enemies[static_cast<size_t>(enemy)].Get()
                                        : nullptr;
        // A racer left out keeps its place: the ones after it are not moved up, so a missing rival
        // leaves its row hidden and a gap in the numbers.
        if (!element || (enemy >= 0 && !rival)) {
            ++leftOut;
            return;
        }
        // A rival that was asked for but not found has returned above, so a null rival here means
        // the player.
        element->Init(place, rival ? rival->nickName : nickname, placeNumber);
        element->Object().SetActive(true);
    };
    // For a count of 3, Complete puts the player in row 0 at place 1 and the rivals in rows 1 to 3
    // at places 2 to 4; Fail puts the rivals in rows 0 to 2 and the player in row 3 at place 4.
    if (_state == State::Complete) {
        fill(0, 1, -1);
        for (int i = 0; i < count; ++i) fill(i + 1, i + 2, i);
    } else {
        for (int i = 0; i < count; ++i) fill(i, i + 1, i);
        fill(count, count + 1, -1);
    }
    if (leftOut > 0) {
        // Null entries are not counted, so the numbers logged can be lower than the sizes of the
        // two lists.
        const auto rows =
            std::count_if(elements.begin(), elements.end(), [](auto* e) { return e != nullptr; });
        const auto rivals =
            std::count_if(enemies.begin(), enemies.end(), [](auto& e) { return e.Get() != nullptr; });
        platform::log::Error(
            "[LeaderboardUIElement::Init] {0}: {1} of {2} racers left out; the board has {3} rows and the "
            "scene {4} rivals",
            Object().Name(), leftOut, placeNumber, rows, rivals);
    }
}

}  // namespace UI::Elements
