/*
 * Carries a car through a race: it remembers a start place and a checkpoint, puts the car back
 * after a hit, and frees it when it is held up. The game manager's reset event leads to
 * OnAgentReset, which waits and then calls Reset; the physics step leads to Recover, which
 * reverses the driver or calls the same Reset. Reset picks the place, through PutBackOnRoute when
 * the tracker has a valid circuit. waitingReset keeps the two paths apart, since the physics step
 * counts no slow time while it is set.
 */
#include "BaseAgentControl.h"

#include <algorithm>
#include <cmath>
#include <limits>

#include "GameEngine/Infrastracture/Singletons/SingletonManager.h"
#include "GameEngine/Infrastracture/Types/Delegate.h"
#include "Managers/GameManager.h"
#include "Managers/LevelManager.h"
#include "Route/CarAIControl.h"
#include "Route/WaypointCircuit.h"
#include "Route/WaypointProgressTracker.h"
#include "StopAreaCollider.h"
#include "TimerInvoker.h"
#include "platform/engine.h"
#include "platform/log.h"

using GameEngine::Gameplay::State;
using GameEngine::Infrastracture::Singletons::SingletonManager;
using GameEngine::Infrastracture::Types::MakeDelegate;
using platform::Quaternion;
using platform::Vector3;

namespace {

// The checkpoint's place on a car's lane is the route distance nearest to it within this many metres
// of the progress saved with it (a route may pass the same place twice), sampled this finely.
constexpr float RouteSearchMetres = 30.0f;
constexpr float RouteSearchStep = 0.25f;
// Put-back places on the lane: the checkpoint's own and up to four more, each this many metres of
// route further back (a car length and room to spare).
constexpr int PutBackPlaces = 5;
// Must stay above TakenAlong: at 6.5 m against 5 m, a car standing exactly on one place of a
// straight lane leaves the next one free.
constexpr float PutBackSpacing = 6.5f;
// Another car's centre closer than this along and across the lane takes a put-back place (the cars are
// 4 m long and 1.8 m wide; lanes are 3 m apart).
constexpr float TakenAlong = 5.0f;
constexpr float TakenAcross = 2.4f;

Vector3 Flat(Vector3 v) {
    return {v.x, 0, v.z};
}

}  // namespace

BaseAgentControl::~BaseAgentControl() = default;

void BaseAgentControl::OnCreated() {
    BehaviourExtended::OnCreated();
    const char* missing = !carAiControl ? "carAiControl"
                          : !tracker    ? "tracker"
                          : !rigidbody  ? "rigidbody"
                                        : nullptr;
    if (missing)
        platform::log::Error("[{0}] {1} has no {2}", TypeName(), Object().Name(), missing);
}

void BaseAgentControl::OnSystemReady() {
    _gameManager = SingletonManager::Get<Managers::GameManager>();
    if (auto* manager = _gameManager.Get())
        manager->OnAgentReset.Add(MakeDelegate(this, &BaseAgentControl::OnAgentReset));
    levelManager = SingletonManager::Get<Managers::LevelManager>();
    if (auto* manager = levelManager.Get())
        manager->CurrentLevel.AddListener(this, &BaseAgentControl::OnLevelChanged);
    BehaviourExtended::OnSystemReady();
}

void BaseAgentControl::OnDestroyed() {
    // Undoes both registrations of OnSystemReady, so that neither manager calls a destroyed car.
    // The handles are tested again because a manager may already be gone.
    if (auto* manager = _gameManager.Get())
        manager->OnAgentReset.Remove(MakeDelegate(this, &BaseAgentControl::OnAgentReset));
    if (auto* manager = levelManager.Get())
        manager->CurrentLevel.RemoveListener(this, &BaseAgentControl::OnLevelChanged);
    BehaviourExtended::OnDestroyed();
}

void BaseAgentControl::OnGameStarted() {
    Clear();
    _slowSeconds = 0;
    _stuckSeconds = 0;
    _longestStuckSeconds = 0;
    // Far enough in the past that no reversal counts as recent; otherwise one near the end of a
    // race could bring on a put-back early in the next.
    _lastReverseAt = -1e9;
}
void BaseAgentControl::OnGameOver() {
    Clear();
}
void BaseAgentControl::OnLevelPassed() {
    Clear();
}

void BaseAgentControl::OnLevelChanged(platform::Handle<Level> newLevel) {
    (void)newLevel;
}

void BaseAgentControl::OnAgentReset(BaseAgentControl& agentControl) {
    if (&agentControl != this || waitingReset)
        return;
    waitingReset = true;
    SetDriving(false);
    // Ties the timer to this hit. Reset raises the generation too, so if the car is put back
    // before the delay is over, the late timer finds a different number and does nothing.
    const uint32_t generation = ++_resetGeneration;
    // The timer gets a handle rather than a bare pointer, because the car may be destroyed during
    // the delay.
    platform::Handle<BaseAgentControl> self(this);
    TimerInvoker::Delay(ResetCooldown, [self, generation] {
        BaseAgentControl* agent = self.Get();
        if (agent && agent->_resetGeneration == generation)
            agent->Reset();
    });
}

float BaseAgentControl::TrackProgressNormalized() const {
    const Route::WaypointProgressTracker* route = tracker.Get();
    const Managers::LevelManager* manager = levelManager.Get();
    const Level* level = manager ? manager->CurrentLevel.Get().Get() : nullptr;
    if (!route || !level || !level->waypointsHolder)
        return 0;
    const auto* circuit = level->waypointsHolder->Object().GetComponent<Route::WaypointCircuit>();
    if (!circuit || circuit->Length <= 0)
        return 0;
    return route->progressDistance / circuit->Length;
}

void BaseAgentControl::SetCheckPoint(Vector3 position) {
    // The fixed height also keeps a recorded checkpoint apart from the zero vector, which Reset
    // reads as none: one taken at x 0, z 0 is stored as (0, 1, 0).
    _lastCheckPointPosition = Vector3(position.x, CheckPointHeight, position.z);
    _lastSavedProgressDistance = tracker ? tracker->progressDistance : 0.0f;
    _lastCheckPointRotation = GetTransform().Rotation();
}

void BaseAgentControl::Clear() {
    _lastCheckPointPosition = Vector3::Zero();
    _lastSavedProgressDistance = 0;
}

void BaseAgentControl::Reset() {
    ++_resetGeneration;
    if (platform::Rigidbody* body = rigidbody.Get()) {
        body->SetVelocity(Vector3::Zero());
        body->SetAngularVelocity(Vector3::Zero());
    }
    platform::Transform& transform = GetTransform();
    if (_lastCheckPointPosition == Vector3::Zero()) {
        transform.SetPosition(startPosition);
        if (tracker)
            tracker->Reset();
        transform.SetRotation(Quaternion::Identity());
    } else if (!PutBackOnRoute()) {
        // Reached when there is no usable circuit. Saved progress of 0 leaves both the tracker and
        // the rotation as they are.
        transform.SetPosition(_lastCheckPointPosition);
        if (_lastSavedProgressDistance != 0) {
            if (tracker)
                tracker->SetTargetPosition(_lastSavedProgressDistance);
            transform.SetRotation(_lastCheckPointRotation);
        }
    }
    waitingReset = false;
    _slowSeconds = 0;
    _stuckSeconds = 0;
}

bool BaseAgentControl::PutBackOnRoute() {
    Route::WaypointProgressTracker* route = tracker.Get();
    Route::WaypointCircuit* circuit = route ? route->circuit.Get() : nullptr;
    if (!circuit || !circuit->IsValid())
        return false;

    // the lane's cross-section through the checkpoint
    const Vector3 checkpoint = Flat(_lastCheckPointPosition);
    float atCheckpoint = _lastSavedProgressDistance;
    float bestSq = std::numeric_limits<float>::max();
    // With 100 m saved, the search covers 70 to 130 m; with 10 m saved, it starts at 0 and ends at
    // 40. The strict comparison below keeps the earliest of equally near samples.
    const float from = std::max(0.0f, _lastSavedProgressDistance - RouteSearchMetres);
    for (float d = from; d <= _lastSavedProgressDistance + RouteSearchMetres; d += RouteSearchStep) {
        const float sq = (Flat(circuit->GetRoutePosition(d)) - checkpoint).SqrMagnitude();
        if (sq < bestSq) {
            bestSq = sq;
            atCheckpoint = d;
        }
    }

    // the first free place from there back along the lane (the checkpoint's own when all are taken)
    auto placeAt = [&](float d, Vector3& position, Vector3& forward) {
        const Route::RoutePoint point = circuit->GetRoutePoint(d);
        position = {point.position.x, CheckPointHeight, point.position.z};
        forward = Flat(point.direction).Normalized();
        if (forward == Vector3::Zero())
            forward = Vector3::Forward();
    };
    float distance = atCheckpoint;
    Vector3 position, forward;
    for (int place = 0; place < PutBackPlaces; ++place) {
        // From 100 m the places are 100, 93.5, 87, 80.5 and 74 m. Near the start of the route they
        // pile up at 0: from 10 m they are 10, 3.5, 0, 0 and 0.
        const float d = std::max(0.0f, atCheckpoint - PutBackSpacing * static_cast<float>(place));
        placeAt(d, position, forward);
        if (!SpotTaken(position, forward)) {
            distance = d;
            break;
        }
    }
    // Needed when every place was taken: position and forward then hold the last one tried, while
    // distance still is the checkpoint's own.
    placeAt(distance, position, forward);
    GetTransform().SetPositionAndRotation(position, Quaternion::LookRotation(forward));
    route->SetTargetPosition(distance);
    return true;
}

bool BaseAgentControl::SpotTaken(Vector3 position, Vector3 forward) const {
    bool taken = false;
    GetScene().ForEachObjectOfType<BaseAgentControl>([&](const BaseAgentControl& other) {
        if (&other == this || taken)
            return;
        const Vector3 offset = Flat(other.GetTransform().Position() - position);
        // Splits the offset into a part along the lane and the rest across it, which needs forward
        // flat and of unit length, as placeAt makes it. A car 4 m ahead and 2 m aside takes the
        // place; one level with it in the next lane, 3 m across, does not.
        const float along = Vector3::Dot(offset, forward);
        const float across = (offset - forward * along).Magnitude();
        taken = std::fabs(along) < TakenAlong && across < TakenAcross;
    });
    return taken;
}

bool BaseAgentControl::InStopArea() const {
    const Vector3 here = GetTransform().Position();
    bool inside = false;
    GetScene().ForEachObjectOfType<StopAreaCollider>(
        [&](const StopAreaCollider& area) { inside = inside || area.Contains(here); });
    return inside;
}

void BaseAgentControl::OnPhysicsStep() {
    const Route::CarAIControl* driver = carAiControl.Get();
    const platform::Rigidbody* body = rigidbody.Get();
    // a driver without a target brakes whatever its flag says: it is not trying to drive
    const bool shouldDrive =
        driver && body && driver->driving && driver->m_Target && !waitingReset && GameState() == State::Start;
    if (!shouldDrive || body->Velocity().Magnitude() >= WalkingPace) {
        _slowSeconds = 0;
        _stuckSeconds = 0;
        return;
    }
    const platform::Time* time = GetScene().GetTime();
    const float step = time ? time->FixedDeltaTime() : 0.02f;
    _slowSeconds += step;
    // Slow time inside a stop area still counts towards Recover, but it restarts the stuck
    // stretch, which feeds only the longest-stuck figure.
    if (InStopArea()) {
        _stuckSeconds = 0;
    } else {
        _stuckSeconds += step;
        _longestStuckSeconds = std::max(_longestStuckSeconds, _stuckSeconds);
    }
    Recover(time ? time->GameTime() : 0.0);
}

void BaseAgentControl::Recover(double now) {
    Route::CarAIControl& driver = *carAiControl;
    if (_slowSeconds < ReverseAfterSeconds)
        return;
    const bool reversing = driver.Reversing();
    const bool backedAwayLately = now - _lastReverseAt < RecoveryMemorySeconds;
    // A car held from second 0 backs away at about 2 s. While it reverses, only the 3.5 s limit
    // can put it back; once it has stopped reversing and is still slow, the recent reversal puts
    // it back on the next step. If it reached walking pace in between, a new slow stretch must
    // last 2 s before this is tested again.
    if (_slowSeconds >= PutBackAfterSeconds || (!reversing && backedAwayLately)) {
        platform::log::Info("[{0}] {1} held up for {2:.1f} s: put back at its checkpoint", TypeName(),
                            Object().Name(), _slowSeconds);
        // Forgets the reversal, so a car held up again after the put-back first gets to back away
        // once more.
        _lastReverseAt = -1e9;
        Reset();
    } else if (!reversing) {
        platform::log::Info("[{0}] {1} held up for {2:.1f} s: backs away", TypeName(), Object().Name(),
                            _slowSeconds);
        driver.Reverse(ReverseSeconds);
        _lastReverseAt = now;
    }
}

void BaseAgentControl::MoveTo(Vector3 position) {
    GetTransform().SetPosition(position);
}

void BaseAgentControl::SetDriving(bool driving) {
    if (Route::CarAIControl* driver = carAiControl.Get())
        driver->driving = driving;
}
