#pragma once

#include "GameEngine/UI/BaseUIManager.h"
#include "GameEngine/UI/Elements/UIElement.h"
#include "GameEngine/UI/UIIndex.h"

namespace GameEngine::UI::Elements {

/// A user-interface element that must carry a show/hide effect and creates child elements under itself.
///
/// At its first frame a window without any BaseUIEffect on its object fails with "Нет эффекта скрытия у
/// окна " + its short class name (logged) and stays inert (no name check, no Shown, never ready);
/// otherwise it runs the element's first frame.
class UIWindow : public UIElement {
public:
    /// Creates a TUIElement as the first child of this window. Valid once the window is ready (windows
    /// call it from their readiness step); nullptr before, or when the template is missing (logged).
    template <class TUIElement>
    TUIElement* CreateElement() {
        if (!uiManager || !uiManager->elementsController)
            return nullptr;
        return uiManager->elementsController->template Create<TUIElement>(&GetTransform(), UIIndex::Forward);
    }

protected:
    void OnFirstFrame() override;
};

}  // namespace GameEngine::UI::Elements
