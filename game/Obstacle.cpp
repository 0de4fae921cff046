#include "Obstacle.h"

#include "TimerInvoker.h"

void Obstacle::OnCreated() {
    _animations.clear();
    for (platform::TweenAnimation* animation :
         Object().GetComponentsInChildren<platform::TweenAnimation>(true))
        _animations.emplace_back(animation);
    _pausedByStop.assign(_animations.size(), false);
    BehaviourExtended::OnCreated();
}

void Obstacle::Stop() {
    if (_isStopped)
        return;
    for (size_t i = 0; i < _animations.size(); ++i) {
        platform::TweenAnimation* animation = _animations[i].Get();
        _pausedByStop[i] = animation && animation->IsPlaying();
        if (_pausedByStop[i])
            animation->Pause();
    }
    platform::Handle<Obstacle> self(this);
    TimerInvoker::Delay(StopDuration, [self] {
        if (Obstacle* obstacle = self.Get())
            obstacle->Play();
    });
    _isStopped = true;
}

void Obstacle::Play() {
    if (!_isStopped)
        return;
    for (size_t i = 0; i < _animations.size(); ++i) {
        if (!_pausedByStop[i])
            continue;
        if (platform::TweenAnimation* animation = _animations[i].Get())
            animation->Play();
        _pausedByStop[i] = false;
    }
    _isStopped = false;
}
