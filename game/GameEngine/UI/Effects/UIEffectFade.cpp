/*
 * Runs each fade as a routine that moves the group's alpha once per frame. Both fades write the
 * same alpha, so starting one first stops the other. Without a group a fade has nothing to move
 * and raises its completed event straight away.
 */
#include "GameEngine/UI/Effects/UIEffectFade.h"

#include "platform/engine.h"
#include "platform/ui.h"

namespace GameEngine::UI::Effects {

void UIEffectFade::OnCreated() {
    // Fetched before the base subscribes, so the group is already known when the first Shown
    // arrives.
    _uiGroup = Object().GetComponent<platform::ui::UIGroup>();
    BaseUIEffect::OnCreated();
}

float UIEffectFade::FrameSeconds() const {
    platform::Time* time = GetScene().GetTime();
    return time ? time->DeltaTime() : 0.0f;
}

void UIEffectFade::OnShow() {
    StopFadeOutIfNecessary();
    // A second show leaves the running fade-in alone; restarting it would throw alpha back to 0.
    if (_fadeInRoutine.IsRunning())
        return;
    if (platform::TaskScheduler* tasks = GetScene().Tasks())
        _fadeInRoutine = tasks->Start(FadeIn(), GetLifetime().Weak());
}

void UIEffectFade::OnHide() {
    StopFadeInIfNecessary();
    if (_fadeOutRoutine.IsRunning())
        return;
    if (platform::TaskScheduler* tasks = GetScene().Tasks())
        _fadeOutRoutine = tasks->Start(FadeOut(), GetLifetime().Weak());
}

void UIEffectFade::StopFadeInIfNecessary() {
    _fadeInRoutine.Stop();
    _fadeInRoutine = {};
}

void UIEffectFade::StopFadeOutIfNecessary() {
    _fadeOutRoutine.Stop();
    _fadeOutRoutine = {};
}

platform::Routine UIEffectFade::FadeIn() {
    if (_uiGroup) {
        _uiGroup->alpha = 0;
        // The last step may overshoot: at _speed 1 with 0.3 s frames alpha goes 0, 0.3, 0.6, 0.9,
        // 1.2 and the loop ends.
        while (_uiGroup->alpha < 0.99f) {
            _uiGroup->alpha += _speed * FrameSeconds();
            co_await platform::NextFrame{};
        }
    }
    FadeInCompleted.Invoke();
    _fadeInRoutine = {};
}

platform::Routine UIEffectFade::FadeOut() {
    if (_uiGroup) {
        while (_uiGroup->alpha > 0.01f) {
            _uiGroup->alpha -= _speed * FrameSeconds();
            co_await platform::NextFrame{};
        }
    }
    FadeOutCompleted.Invoke();
    _fadeOutRoutine = {};
}

}  // namespace GameEngine::UI::Effects
