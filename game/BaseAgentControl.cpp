#include "BaseAgentControl.h"

#include "GameEngine/Infrastracture/Singletons/SingletonManager.h"
#include "GameEngine/Infrastracture/Types/Delegate.h"
#include "Managers/GameManager.h"
#include "Managers/LevelManager.h"
#include "Route/CarAIControl.h"
#include "Route/WaypointCircuit.h"
#include "Route/WaypointProgressTracker.h"
#include "TimerInvoker.h"
#include "platform/log.h"

using GameEngine::Infrastracture::Singletons::SingletonManager;
using GameEngine::Infrastracture::Types::MakeDelegate;
using platform::Quaternion;
using platform::Vector3;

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
    if (auto* manager = _gameManager.Get())
        manager->OnAgentReset.Remove(MakeDelegate(this, &BaseAgentControl::OnAgentReset));
    if (auto* manager = levelManager.Get())
        manager->CurrentLevel.RemoveListener(this, &BaseAgentControl::OnLevelChanged);
    BehaviourExtended::OnDestroyed();
}

void BaseAgentControl::OnGameStarted() {
    Clear();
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
    const uint32_t generation = ++_resetGeneration;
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
    } else {
        transform.SetPosition(_lastCheckPointPosition);
        if (_lastSavedProgressDistance != 0) {
            if (tracker)
                tracker->SetTargetPosition(_lastSavedProgressDistance);
            transform.SetRotation(_lastCheckPointRotation);
        }
    }
    waitingReset = false;
}

void BaseAgentControl::MoveTo(Vector3 position) {
    GetTransform().SetPosition(position);
}

void BaseAgentControl::SetDriving(bool driving) {
    if (Route::CarAIControl* driver = carAiControl.Get())
        driver->driving = driving;
}
