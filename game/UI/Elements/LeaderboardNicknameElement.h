#pragma once

#include <memory>
#include <string>

#include "GameEngine/Infrastracture/BehaviourExtended.h"

namespace platform::ui {
class Image;
class Sprite;
class Text;
}  // namespace platform::ui

namespace UI::Elements {

/// One row of the leaderboard: a place (an icon for the first and the last place, "2." and so on
/// between them) and a nickname. The fields are set in the row's template. Main thread only.
class LeaderboardNicknameElement : public GameEngine::Infrastracture::BehaviourExtended {
public:
    /// The last place's row background: grey 65/255.
    static constexpr float LastPlaceGrey = 65.0f / 255.0f;

    platform::ui::Image* icon = nullptr;
    platform::ui::Text* placeText = nullptr;
    platform::ui::Text* nicknameText = nullptr;
    platform::ui::Image* background = nullptr;
    std::shared_ptr<platform::ui::Sprite> firstPlaceIcon;
    std::shared_ptr<platform::ui::Sprite> lastPlaceIcon;

    /// Shows `nickname` at `place` of `placeNumber` racers: place 1 gets the first-place icon (also
    /// when it is the only place); the last place gets the last-place icon, the grey background and a
    /// white nickname; every other place reads "{0}." with the place. Fields the template left empty
    /// are reported once and skipped.
    void Init(int place, const std::string& nickname, int placeNumber);
};

}  // namespace UI::Elements
