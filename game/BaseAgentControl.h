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
class BaseAgentControl : public GameEngine::Infrastracture::BehaviourExtended {
public:
    /// Abstract: a car is a PlayerControl or an EnemyControl.
    ~BaseAgentControl() override = 0;

    /// Seconds between a deadly hit and the car being put back.
    static constexpr float ResetCooldown = 1.0f;
    /// Height of every recorded checkpoint, metres: a car is put back just above the road whatever
    /// the height of the zone that recorded it.
    static constexpr float CheckPointHeight = 1.0f;

    /// The car's AI driver, its route tracker and its physics body (set in the car template).
    platform::Handle<Route::CarAIControl> carAiControl;
    platform::Handle<Route::WaypointProgressTracker> tracker;
    platform::Handle<platform::Rigidbody> rigidbody;

    /// Route progress as a share of the live level's first circuit: progressDistance / Length. Not
    /// clamped (1.5 after one and a half laps); 0 while that circuit's length is not known yet or there
    /// is no level, tracker or circuit.
    float TrackProgressNormalized() const;

    /// Records a checkpoint at (position.x, 1.0, position.z) with the tracker's current progress and
    /// the car's current rotation. Called by stop areas.
    void SetCheckPoint(platform::Vector3 position);
    /// Forgets the checkpoint (position zero, progress 0); the saved rotation stays.
    void Clear();
    /// Puts the car back: velocities zero; at the checkpoint if there is one, else at startPosition with
    /// route progress 0 and identity rotation; at a checkpoint with saved progress, that progress and
    /// the saved rotation. Then `waitingReset` is false.
    virtual void Reset();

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
    platform::Vector3 _lastCheckPointPosition{};
    platform::Quaternion _lastCheckPointRotation{};
    float _lastSavedProgressDistance = 0;
    platform::Handle<Managers::GameManager> _gameManager;
    uint32_t _resetGeneration = 0;  // grows with every scheduled and every performed reset
};
