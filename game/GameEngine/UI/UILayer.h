// The user-interface layers: root objects under which windows are placed.
#pragma once

#include <cstdint>
#include <string_view>

namespace GameEngine::UI {

/// A layer's name is also the name of its root object and of its template ("Prefabs/UI/{0}").
enum class UILayer : int32_t {
    Foreground = 0,  ///< holds the game's windows
    Background = 1,  ///< created only when something asks for it
};

/// "Foreground" / "Background"; the number for a value outside the enumeration.
std::string_view LayerName(UILayer layer);

}  // namespace GameEngine::UI
