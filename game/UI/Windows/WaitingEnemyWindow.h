#pragma once

#include "GameEngine/UI/Elements/UIWindow.h"

namespace UI::Windows {

/// A short notice that hides itself WindowLifeTime seconds after its first frame. Nothing in the game
/// creates it; a template under the UI modules makes it available.
class WaitingEnemyWindow final : public GameEngine::UI::Elements::UIWindow {
public:
    static constexpr float WindowLifeTime = 2.0f;

protected:
    /// The window's first frame, then Hide() scheduled WindowLifeTime later on the main thread. When the
    /// first frame fails (no hide effect) nothing is scheduled. A window destroyed before then is left
    /// alone.
    void OnFirstFrame() override;
};

}  // namespace UI::Windows
