#include "Managers/SkyBoxManager.h"

#include <utility>

#include "BaseAgentControl.h"
#include "GameEngine/Infrastracture/Singletons/SingletonManager.h"
#include "GameEngine/Infrastracture/Types/Delegate.h"
#include "Gameplay/PlayerControl.h"
#include "Managers/GameManager.h"
#include "Managers/UltimateAbilityManager.h"
#include "platform/engine.h"
#include "platform/log.h"
#include "platform/render.h"

namespace Managers {

using GameEngine::Infrastracture::Singletons::SingletonManager;
using GameEngine::Infrastracture::Types::MakeDelegate;
using SkyBoxColorData = SkyBoxManagerSettingsData::SkyBoxColorData;

namespace {

/// The length of the frame being run (0 while paused), from the bootstrap's scene; 0 without one.
float FrameSeconds() {
    platform::Scene* scene = SingletonManager::GetScene();
    const platform::Time* time = scene ? scene->GetTime() : nullptr;
    return time ? time->DeltaTime() : 0.0f;
}

/// One colour transition of the sky, advanced one step per frame by the task scheduler.
class SkyTransitionTask final : public platform::ITask {
public:
    SkyTransitionTask(SkyBoxManager& manager, std::shared_ptr<SkyBoxColorData> toColor, float speed,
                      bool ignoreIntensity)
        : _manager(manager), _to(std::move(toColor)), _speed(speed), _ignoreIntensity(ignoreIntensity) {}

    bool MoveNext() override {
        if (!_started) {
            // The start is taken when the task first runs, not when it is made, so a task queued behind
            // another starts where that one left the sky.
            _started = true;
            _t = 0;
            const std::shared_ptr<SkyBoxColorData>& last = _manager.LastColorData();
            _from = last ? last->Clone() : _manager.Data()->defaultColor;
            if (!_to) {
                platform::log::Error("[SkyBoxManager::SetSkyBoxColorSmoothly] no colour set to go to");
                return false;
            }
            if (!(_speed > 0))
                _t = 1;  // reported when the task was made
        }
        if (_t < 1) {
            _manager.SetSkyBoxColor(SkyBoxColorData::Lerp(_from.get(), _to.get(), _t));
            if (!_ignoreIntensity)
                _manager.SetSkyIntensity(_t < 0.5f ? 2 * _t : 2 - 2 * _t);
            _t += FrameSeconds() * _speed;
            return true;
        }
        // The last step writes the target itself and leaves "_Intensity" where the last blend put it.
        _manager.SetSkyBoxColor(_to);
        return false;
    }

    void Reset() override { _started = false; }

private:
    SkyBoxManager& _manager;  // the task is run with the manager as its owner, so it never outlives it
    std::shared_ptr<SkyBoxColorData> _to;
    float _speed;
    bool _ignoreIntensity;
    bool _started = false;
    float _t = 0;
    std::shared_ptr<SkyBoxColorData> _from;
};

platform::TaskScheduler* Scheduler(const char* operation) {
    platform::Scene* scene = SingletonManager::GetScene();
    platform::TaskScheduler* tasks = scene ? scene->Tasks() : nullptr;
    if (!tasks)
        platform::log::Error("[SkyBoxManager::{0}] no running engine to run the sky transition", operation);
    return tasks;
}

}  // namespace

SkyBoxManager::~SkyBoxManager() {
    RemoveListeners();
}

void SkyBoxManager::UpdateText() {
    if (!_data) {
        _data = std::make_unique<SkyBoxManagerSettingsData>();
        platform::Scene* scene = SingletonManager::GetScene();
        if (platform::Renderer* renderer = scene ? scene->GetRenderer() : nullptr) {
            renderer->Settings().skyCenterDegrees = _data->skyCenterDegrees;
            renderer->Settings().skyBandDegrees = _data->skyBandDegrees;
        }
    }
    SingletonWithGameState::UpdateText();
}

void SkyBoxManager::OnSystemReady() {
    _ultimateAbilityManager = SingletonManager::Get<UltimateAbilityManager>();
    if (auto* ulta = _ultimateAbilityManager.Get())
        ulta->pd.currentState.AddListener(this, &SkyBoxManager::OnUltimateAbilityStateChanged);
    _gameManager = SingletonManager::Get<GameManager>();
    if (auto* game = _gameManager.Get())
        game->OnAgentReset.Add(MakeDelegate(this, &SkyBoxManager::OnAgentReset));
    SingletonWithGameState::OnSystemReady();
}

void SkyBoxManager::Dispose() {
    RemoveListeners();
    SingletonWithGameState::Dispose();
}

void SkyBoxManager::RemoveListeners() {
    if (auto* ulta = _ultimateAbilityManager.Get())
        ulta->pd.currentState.RemoveListener(this, &SkyBoxManager::OnUltimateAbilityStateChanged);
    if (auto* game = _gameManager.Get())
        game->OnAgentReset.Remove(MakeDelegate(this, &SkyBoxManager::OnAgentReset));
    _ultimateAbilityManager.Reset();
    _gameManager.Reset();
}

void SkyBoxManager::OnGameIdle() {
    SetSkyBoxColor(_data->defaultColor);
}

void SkyBoxManager::OnApplicationQuit() {
    SetSkyBoxColor(_data->defaultColor);
}

void SkyBoxManager::OnUltimateAbilityStateChanged(UltimateAbilityState newState) {
    std::shared_ptr<SkyBoxColorData> target;
    switch (newState) {
        case UltimateAbilityState::Activated:
            target = _data->ultaColor;
            break;
        case UltimateAbilityState::Filling:
            target = _data->defaultColor;
            break;
        case UltimateAbilityState::WaitingActivation:
            return;
    }
    if (!target) {
        platform::log::Error("[SkyBoxManager::OnUltimateAbilityStateChanged] unknown ability state {0}",
                             static_cast<int>(newState));
        return;
    }
    // The new transition starts from wherever the running one has brought the sky, so stopping that one
    // loses nothing and leaves one writer.
    _wrapper.Stop();
    _wrapper = {};
    platform::TaskScheduler* scheduler = Scheduler("OnUltimateAbilityStateChanged");
    if (!scheduler)
        return;
    _wrapper = scheduler->Run(SetSkyBoxColorSmoothly(target, 2, false), GetLifetime().Weak());
}

void SkyBoxManager::OnAgentReset(BaseAgentControl& control) {
    if (!dynamic_cast<Gameplay::PlayerControl*>(&control))
        return;
    // A flash still running takes no further step; the new one starts from the colour it reached.
    if (_reusableTaskRoutine)
        _reusableTaskRoutine.Stop();
    platform::TaskScheduler* scheduler = Scheduler("OnAgentReset");
    if (!scheduler)
        return;
    _reusableTaskRoutine = scheduler->Run(SetFailColor(), GetLifetime().Weak());
}

void SkyBoxManager::SetSkyBoxColor(const std::shared_ptr<SkyBoxColorData>& colorData) {
    if (!colorData) {
        platform::log::Error(
            "[SkyBoxManager::SetSkyBoxColor] no colour set given; the sky keeps its colours");
        return;
    }
    platform::MaterialProperties& sky = platform::Renderer::SkyMaterial();
    sky.SetColor(platform::sky::TopColor, colorData->topColor);
    sky.SetColor(platform::sky::CenterColor, colorData->centerColor);
    sky.SetColor(platform::sky::BottomColor, colorData->bottomColor);
    _lastColorData = colorData;
}

void SkyBoxManager::SetSkyIntensity(float intensity) {
    platform::Renderer::SkyMaterial().SetFloat(platform::sky::Intensity, intensity + 1);
}

std::shared_ptr<platform::ITask> SkyBoxManager::SetSkyBoxColorSmoothly(
    std::shared_ptr<SkyBoxColorData> toColor, float speed, bool ignoreIntensity) {
    if (!(speed > 0))
        platform::log::Error(
            "[SkyBoxManager::SetSkyBoxColorSmoothly] speed {0} is not above 0; the sky goes "
            "straight to the target",
            speed);
    return std::make_shared<SkyTransitionTask>(*this, std::move(toColor), speed, ignoreIntensity);
}

std::shared_ptr<platform::TaskCollection> SkyBoxManager::SetFailColor() {
    _serialTaskCollection = std::make_shared<platform::TaskCollection>();
    _serialTaskCollection->Add(SetSkyBoxColorSmoothly(_data->failColor, 10, true));
    // back to the default colours, also while the ability is on
    _serialTaskCollection->Add(SetSkyBoxColorSmoothly(_data->defaultColor, 2, true));
    return _serialTaskCollection;
}

}  // namespace Managers
