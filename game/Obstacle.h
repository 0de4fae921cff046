// Moving hazards and whether the road past them is clear.
#pragma once

#include <vector>

#include "GameEngine/Infrastracture/BehaviourExtended.h"
#include "GameEngine/Infrastracture/Types/Value.h"
#include "platform/handle.h"
#include "platform/tween.h"

/// A hazard animated by the TweenAnimation components on its object and its children. It publishes
/// whether the route past it is clear (set by its pass area) and can be paused for one second after it
/// hit a car. The pause does not change canBePassed.
class Obstacle final : public GameEngine::Infrastracture::BehaviourExtended {
public:
    /// Seconds a hit holds the obstacle still.
    static constexpr float StopDuration = 1.0f;

    /// True while the route past the obstacle is clear. Listeners run inside the physics event that
    /// changed it (a pass area's enter or exit).
    GameEngine::Infrastracture::Types::Value<bool> canBePassed{false};

    /// Pauses every animation and schedules Play() StopDuration later; nothing while already stopped,
    /// so a second hit within the pause does not extend it.
    void Stop();
    /// Resumes the animations that Stop() paused, where they were; nothing unless stopped.
    void Play();
    bool IsStopped() const { return _isStopped; }

protected:
    /// Collects the animations of the object and all its children (inactive ones included).
    void OnCreated() override;

private:
    std::vector<platform::Handle<platform::TweenAnimation>> _animations;
    std::vector<bool> _pausedByStop;  // per animation: it was playing when Stop() paused it
    bool _isStopped = false;
};
