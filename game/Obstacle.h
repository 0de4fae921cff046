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

    /// Content: seconds, at most, by which the obstacle's animations are already under way when it is
    /// built. Each creation draws one time from the scene's random numbers for all its animations (its
    /// parts keep moving together) and starts them that far into their cycles, so a level built again
    /// meets its cars in another phase and a level's first race is not the same race every time. 0 (the
    /// default) starts them at their start poses; a negative value or a number that is none is
    /// reported and counts as 0. Animations that have already started keep their timing.
    float randomStartTime = 0;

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
    /// Collects the animations of the object and all its children (inactive ones included) and sets
    /// them going from a random time within randomStartTime.
    void OnCreated() override;

private:
    std::vector<platform::Handle<platform::TweenAnimation>> _animations;
    std::vector<bool> _pausedByStop;  // per animation: it was playing when Stop() paused it
    bool _isStopped = false;
};
