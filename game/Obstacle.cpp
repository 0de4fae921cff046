/*
 * Pauses and resumes a hazard's tween animations as one group. OnCreated fills _animations and
 * sizes _pausedByStop to match, so one index means the same animation in both. Stop records there
 * what it pauses, and Play, run by a timer, resumes those entries and clears their flags.
 */
#include "Obstacle.h"

#include "TimerInvoker.h"
#include "platform/engine.h"
#include "platform/log.h"

void Obstacle::OnCreated() {
    _animations.clear();
    for (platform::TweenAnimation* animation :
         Object().GetComponentsInChildren<platform::TweenAnimation>(true))
        _animations.emplace_back(animation);
    _pausedByStop.assign(_animations.size(), false);
    // Written as a negated comparison so that NaN, for which >= is false, is caught along with
    // negative values.
    if (!(randomStartTime >= 0)) {
        platform::log::Error("[Obstacle] {0}: randomStartTime {1} is not a number of seconds >= 0; using 0",
                             Object().Name(), randomStartTime);
        randomStartTime = 0;
    }
    platform::Random* random = GetScene().GetRandom();
    if (randomStartTime > 0 && random) {
        const float start = random->Range(0.0f, randomStartTime);
        for (const platform::Handle<platform::TweenAnimation>& animation : _animations)
            animation->startTime += start;
    }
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
    // A handle rather than a raw pointer, because the obstacle may be destroyed during the pause;
    // the callback then gets null and does nothing.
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
