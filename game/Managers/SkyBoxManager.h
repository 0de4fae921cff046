#pragma once

#include <memory>

#include "GameEngine/Infrastracture/Interfaces/IQuit.h"
#include "GameEngine/Infrastracture/Singletons/SingletonWithGameState.h"
#include "Managers/SkyBoxManagerSettingsData.h"
#include "Managers/UltimateAbilityState.h"
#include "platform/handle.h"
#include "platform/tasks.h"

class BaseAgentControl;

namespace Managers {

class GameManager;
class UltimateAbilityManager;

/// Tints the global sky material to tell the player what is happening: the default colours in normal
/// play, green, lime and orange while the ultimate ability is active, and a short red flash when the
/// player's car is hit.
///
/// Changes of colour set are transitions run as tasks of the engine's task scheduler, one step per
/// rendered frame; each starts from the set last written, so a new one starts exactly where the sky is.
/// The ability transitions last about 0.5 s and pulse "_Intensity" from 1 up to 2 and back; the crash
/// flash reaches red in about 0.1 s and returns in about 0.5 s more, leaving "_Intensity" alone. A new
/// ability transition replaces the one still running; the crash flash runs independently of them, and
/// a new hit restarts it from the current colour. Main thread only.
class SkyBoxManager final : public GameEngine::Infrastracture::Singletons::SingletonWithGameState,
                            public GameEngine::Infrastracture::Interfaces::IQuit {
public:
    using SkyBoxColorData = SkyBoxManagerSettingsData::SkyBoxColorData;

    SkyBoxManager() = default;
    ~SkyBoxManager() override;

    /// Creates the colour sets and fits the renderer's sky bands (where there is a renderer) to the
    /// race camera's view, then the base init hook.
    void UpdateText() override;
    /// Leaves the shared sky material on the default colours.
    void OnApplicationQuit() override;
    /// Removes the ability and agent-reset listeners, then the base disposal.
    void Dispose() override;

    /// Listener of the ability phase: Activated starts the transition to the ability set, Filling the one
    /// back to the default set, each replacing an ability transition still running; WaitingActivation
    /// changes nothing.
    void OnUltimateAbilityStateChanged(UltimateAbilityState newState);
    /// Listener of GameManager::OnAgentReset: a hit on the player's car (re)starts the crash flash; hits
    /// on rivals change nothing.
    void OnAgentReset(BaseAgentControl& control);

    /// Writes the set's colours to "_Color1" (top), "_Color2" (horizon) and "_Color3" (bottom) of the sky
    /// material and remembers the set itself (not a copy) as the last written. An absent set is logged
    /// and changes nothing.
    void SetSkyBoxColor(const std::shared_ptr<SkyBoxColorData>& colorData);
    /// "_Intensity" = `intensity` + 1.
    void SetSkyIntensity(float intensity);

    /// A transition task to `toColor`: at its first step it takes the set last written (a copy; the
    /// default set when nothing was written yet) as its start; every step writes the blend at its
    /// progress t and, unless `ignoreIntensity`, the brightness pulse (t < 0.5 ? 2t : 2 − 2t), then
    /// advances t by the frame's duration × `speed`; once t reaches 1 it writes `toColor` itself and
    /// ends, leaving "_Intensity" as the last step set it. It lasts about 1 / `speed` seconds plus a
    /// frame. A `speed` that is not above 0 is logged and the task goes straight to `toColor`.
    std::shared_ptr<platform::ITask> SetSkyBoxColorSmoothly(std::shared_ptr<SkyBoxColorData> toColor,
                                                            float speed, bool ignoreIntensity);
    /// The crash flash: to red in about 0.1 s, then back to the default set in about 0.5 s, also while
    /// the ability is active; "_Intensity" untouched.
    std::shared_ptr<platform::TaskCollection> SetFailColor();

    /// The colour sets; present from the init hook on.
    const SkyBoxManagerSettingsData* Data() const { return _data.get(); }
    /// The set most recently written; empty until the first write.
    const std::shared_ptr<SkyBoxColorData>& LastColorData() const { return _lastColorData; }

protected:
    /// Looks up the ability manager and the game manager and listens to the ability phase and to agent
    /// resets.
    void OnSystemReady() override;
    /// The default colours at once, without a transition; "_Intensity" untouched.
    void OnGameIdle() override;

private:
    void RemoveListeners();

    std::unique_ptr<SkyBoxManagerSettingsData> _data;
    platform::Handle<UltimateAbilityManager> _ultimateAbilityManager;
    platform::Handle<GameManager> _gameManager;
    std::shared_ptr<SkyBoxColorData> _lastColorData;
    /// The ability transition started last.
    platform::TaskRoutine _wrapper;
    /// The crash flash built last, and the routine running it (empty until the first hit on the player).
    std::shared_ptr<platform::TaskCollection> _serialTaskCollection;
    platform::TaskRoutine _reusableTaskRoutine;
};

}  // namespace Managers
