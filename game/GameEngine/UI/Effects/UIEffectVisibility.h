#pragma once

#include "GameEngine/UI/Effects/BaseUIEffect.h"

namespace platform::ui {
class UIGroup;
}

namespace GameEngine::UI::Effects {

/// Showing makes the element's canvas group fully visible and interactive at once; hiding makes it
/// invisible and lets touches through to what lies below.
class UIEffectVisibility final : public BaseUIEffect {
public:
    void OnShow() override;
    void OnHide() override;

protected:
    void OnCreated() override;

private:
    platform::ui::UIGroup* _uiGroup = nullptr;
};

}  // namespace GameEngine::UI::Effects
