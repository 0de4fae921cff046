// What every car in a race shares: its start, its checkpoint and the one-second reset after a hit.
#pragma once

#include <cstdint>

#include "GameEngine/Infrastracture/BehaviourExtended.h"
#include "Level.h"
#include "platform/handle.h"
#include "platform/math.h"
#include "platform/physics.h"

namespace Managers {
class GameManager;
class LevelManager;
}  // namespace Managers
namespace Route {
class CarAIControl;
class WaypointProgressTracker;
}  // namespace Route

/// One car of the race (the player's or a rival). Ties the car's AI driver and route tracker to the
/// race: keeps the car's start position and last checkpoint, takes the car out of the race for
/// ResetCooldown seconds after a deadly hit and then puts it back at its checkpoint (or its start) with
/// its route progress restored.
///
/// Hit sequence: at once `waitingReset` is set and the AI driver brakes (`driving` false); further hits
/// are ignored; ResetCooldown later Reset() puts the car back. A reset that a race start (or another
/// reset) has overtaken in the meantime is dropped, so a car is never moved twice for one hit.
///
/// Put-back at a checkpoint: the car faces along its route there, whatever way it faced when it took
/// the checkpoint (a car pushed round would otherwise be put back backwards), and stands on its own
/// lane; when another car already stands on that spot, it is put back a car length and more further
/// back along the lane, so two cars put back at one checkpoint never land on each other.
///
/// Stuck watch (each physics step of a race): a car that should drive (its driver has a target and
/// `driving` on, and the car is not waiting for a reset) but has stayed below WalkingPace for
/// ReverseAfterSeconds backs away for ReverseSeconds; when that does not free it within PutBackAfterSeconds
/// of the slow stretch, or it is stuck again soon after backing away, it is put back at its checkpoint
/// (Reset()).
class BaseAgentControl : public GameEngine::Infrastracture::BehaviourExtended {
public:
    /// Abstract: a car is a PlayerControl or an EnemyControl.
    ~BaseAgentControl() override = 0;

    /// Seconds between a deadly hit and the car being put back.
    static constexpr float ResetCooldown = 1.0f;
    /// Height of every recorded checkpoint, metres: a car is put back just above the road whatever
    /// the height of the zone that recorded it.
    static constexpr float CheckPointHeight = 1.0f;
    /// m/s (5 km/h): a car that should drive and goes slower than this is held up.
    static constexpr float WalkingPace = 1.4f;
    /// Seconds below walking pace while it should drive after which a car backs away, and for how long.
    static constexpr float ReverseAfterSeconds = 2.0f;
    static constexpr float ReverseSeconds = 1.0f;
    /// Seconds below walking pace after which a car that backing away has not freed is put back at its
    /// checkpoint; a car slow again within RecoveryMemorySeconds of backing away is put back at once.
    static constexpr float PutBackAfterSeconds = 3.5f;
    static constexpr float RecoveryMemorySeconds = 8.0f;

    /// The car's AI driver, its route tracker and its physics body (set in the car template).
    platform::Handle<Route::CarAIControl> carAiControl;
    platform::Handle<Route::WaypointProgressTracker> tracker;
    platform::Handle<platform::Rigidbody> rigidbody;

    /// Route progress as a share of the live level's first circuit: progressDistance / Length. Not
    /// clamped (1.5 after one and a half laps); 0 while that circuit's length is not known yet or there
    /// is no level, tracker or circuit.
    float TrackProgressNormalized() const;

    /// Records a checkpoint at (position.x, 1.0, position.z) with the tracker's current progress and
    /// the car's current rotation (used only when the car has no route to face along). Called by stop
    /// areas.
    void SetCheckPoint(platform::Vector3 position);
    /// Forgets the checkpoint (position zero, progress 0); the saved rotation stays.
    void Clear();
    /// Puts the car back: velocities zero; without a checkpoint at startPosition with route progress 0
    /// and identity rotation. At a checkpoint, on a car with a route: on its lane across the road from
    /// the checkpoint (or further back along the lane, see the class comment), at height 1.0, facing
    /// along the route, with the route progress of that place. On a car without a route: at the
    /// checkpoint, with the saved progress and rotation when the saved progress is not 0. Then
    /// `waitingReset` is false.
    virtual void Reset();

    /// The longest stretch of the race so far (since the last race start), in seconds, during which the
    /// car should have driven but went below WalkingPace outside every stop area. 0 before any.
    float LongestStuckSeconds() const { return _longestStuckSeconds; }

    /// True from a deadly hit until the car has been put back.
    bool WaitingReset() const { return waitingReset; }
    /// Where the car starts the race (set on level change).
    platform::Vector3 StartPosition() const { return startPosition; }
    /// The recorded checkpoint; the zero vector when there is none.
    platform::Vector3 LastCheckPointPosition() const { return _lastCheckPointPosition; }

protected:
    /// Reports a car template that lacks its driver, tracker or body (the car then cannot race fully).
    void OnCreated() override;
    void OnSystemReady() override;
    void OnDestroyed() override;
    /// The stuck watch.
    void OnPhysicsStep() override;
    /// Clear(), and a new race for the stuck watch. Subclasses that override it call this version.
    void OnGameStarted() override;
    void OnGameOver() override;
    void OnLevelPassed() override;

    /// Listener of GameManager::OnAgentReset: reacts only to this agent, and only once per hit.
    virtual void OnAgentReset(BaseAgentControl& agentControl);
    /// Listener of LevelManager::CurrentLevel; nothing here.
    virtual void OnLevelChanged(platform::Handle<Level> newLevel);

    /// Moves the car (position only) without touching its route progress.
    void MoveTo(platform::Vector3 position);
    /// Sets the AI driver's `driving` flag; nothing without a driver.
    void SetDriving(bool driving);

    platform::Vector3 startPosition{};
    platform::Handle<Managers::LevelManager> levelManager;
    bool waitingReset = false;

private:
    /// Where and how the car stands after being put back at its checkpoint; false without a route.
    bool PutBackOnRoute();
    /// True when another active car stands on the spot `position`, heading along `forward`.
    bool SpotTaken(platform::Vector3 position, platform::Vector3 forward) const;
    /// True when the car is inside one of the scene's stop areas.
    bool InStopArea() const;
    /// The stuck watch's recovery at game time `now`: backs the car away or puts it back.
    void Recover(double now);

    platform::Vector3 _lastCheckPointPosition{};
    platform::Quaternion _lastCheckPointRotation{};
    float _lastSavedProgressDistance = 0;
    platform::Handle<Managers::GameManager> _gameManager;
    uint32_t _resetGeneration = 0;   // grows with every scheduled and every performed reset
    float _slowSeconds = 0;          // the current stretch below walking pace while it should drive
    float _stuckSeconds = 0;         // the same, outside stop areas
    float _longestStuckSeconds = 0;  // the longest such stretch outside stop areas this race
    double _lastReverseAt = -1e9;    // game time the car last backed away
};
