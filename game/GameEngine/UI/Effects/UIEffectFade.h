#pragma once

#include "GameEngine/Infrastracture/Types/Event.h"
#include "GameEngine/UI/Effects/BaseUIEffect.h"
#include "platform/tasks.h"

namespace platform::ui {
class UIGroup;
}

namespace GameEngine::UI::Effects {

/// Showing fades the canvas group on the element's object in from alpha 0, hiding fades it out from the
/// alpha it has, each at _speed alpha units per second of game time, as a frame routine of this effect.
/// A show while fading out stops the fade-out and starts over from 0; a hide while fading in continues
/// from the alpha reached; a show during a fade-in changes nothing. Alpha stops at the first value at or
/// past 0.99 (0.01), not exactly at 1 (0). Only the alpha changes: interactable and hit-test blocking
/// stay as they are.
class UIEffectFade final : public BaseUIEffect {
public:
    /// Raised when a fade-in reaches 0.99 / a fade-out 0.01, inside that frame's routine step.
    Infrastracture::Types::Event<> FadeInCompleted;
    Infrastracture::Types::Event<> FadeOutCompleted;

    void OnShow() override;
    void OnHide() override;

    /// The two fades, not yet started.
    platform::Routine FadeIn();
    platform::Routine FadeOut();
    void StopFadeInIfNecessary();
    void StopFadeOutIfNecessary();

    /// Alpha units per second.
    float _speed = 1.0f;

protected:
    void OnCreated() override;

private:
    float FrameSeconds() const;

    platform::TaskRoutine _fadeInRoutine;
    platform::TaskRoutine _fadeOutRoutine;
    platform::ui::UIGroup* _uiGroup = nullptr;
};

}  // namespace GameEngine::UI::Effects
