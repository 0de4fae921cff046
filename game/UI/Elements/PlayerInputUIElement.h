#pragma once

#include "GameEngine/UI/Elements/UIElement.h"

namespace UI::Elements {

/// The race's input area. It has no behaviour of its own: its template carries the hold area that feeds
/// the "Jump" axis the input manager samples, and the hint under the player's thumb.
class PlayerInputUIElement final : public GameEngine::UI::Elements::UIElement {};

}  // namespace UI::Elements
