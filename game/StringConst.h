// The game's shared keys and resource paths.
#pragma once

#include <string_view>

struct StringConst final {
    StringConst() = delete;

    /// Persistent key of the high score.
    static constexpr std::string_view HighScore = "highscore";
    /// Persistent key of the player's nickname.
    static constexpr std::string_view Nickname = "nickname";
    /// Resource path of a user-interface element template; {0} = the element's short class name.
    static constexpr std::string_view UIElementsPathFormat = "Modules/UIModules/{0}/{0}";
    /// Resource path of a user-interface layer template; {0} = the layer's name.
    static constexpr std::string_view UILayersPathFormat = "Prefabs/UI/{0}";
    /// Resource folder holding every level template.
    static constexpr std::string_view LevelPath = "Prefabs/Levels/";
};
