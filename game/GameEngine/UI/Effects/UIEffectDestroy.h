#pragma once

#include "GameEngine/UI/Effects/BaseUIEffect.h"

namespace GameEngine::UI::Effects {

/// Hiding destroys the element's object with all its children (at the end of the frame); showing does
/// nothing. Windows created anew on every game state carry it so a hidden one leaves the scene.
class UIEffectDestroy final : public BaseUIEffect {
public:
    void OnShow() override {}
    void OnHide() override;
};

}  // namespace GameEngine::UI::Effects
