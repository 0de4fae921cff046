#pragma once

#include <functional>
#include <memory>
#include <vector>

#include "GameEngine/Gameplay/InGameTimer.h"
#include "GameEngine/Infrastracture/Interfaces/IApplicationPause.h"
#include "GameEngine/Infrastracture/Interfaces/IFixedUpdate.h"
#include "GameEngine/Infrastracture/Singletons/Singleton.h"
#include "platform/clock.h"

namespace GameEngine::Gameplay {

/// Keeps the running in-game timers, ticks them on every physics step and pushes their ends back by the
/// time the application spends paused.
///
/// A timer runs its callback on the first physics step at or after its end time, exactly once, and is
/// then disposed and dropped; its OnTick listeners run on every step up to and including that one.
/// Timers added by a callback during a pass are first ticked in the next pass; a timer removed during a
/// pass is not ticked again. A callback that throws ends its timer all the same (the exception goes on
/// to the loop), so it never runs twice. Main thread only.
class InGameTimersManager final : public Infrastracture::Singletons::Singleton,
                                  public Infrastracture::Interfaces::IFixedUpdate,
                                  public Infrastracture::Interfaces::IApplicationPause {
public:
    /// `clock`: the clock to read; nullptr reads the clock of the bootstrap's scene
    /// (SingletonManager::GetScene) at every use.
    explicit InGameTimersManager(const platform::Clock* clock = nullptr) : _clockOverride(clock) {}

    /// A new running timer of `delay` seconds. Throws std::logic_error without a clock.
    std::shared_ptr<InGameTimer> AddTimer(float delay, InGameTimer::Callback callback);
    /// Ends `timer` early: disposed, dropped, its callback never runs.
    void RemoveTimer(const std::shared_ptr<InGameTimer>& timer);

    void FixedUpdate() override;
    /// Pause: records the time (an earlier pause not yet resumed keeps its time). Resume: every timer's
    /// end moves later by the pause length, and the recorded pause is used up. A resume with no pause
    /// recorded changes nothing.
    void OnApplicationPause(bool pause) override;

    size_t TimerCount() const { return _timers.size(); }

private:
    const platform::Clock& Clock() const;
    void FinishPass() noexcept;

    const platform::Clock* _clockOverride;
    platform::DateTime _pauseTime = platform::DateTime::MinValue();  // MinValue: no pause recorded
    std::vector<std::shared_ptr<InGameTimer>> _timers;
    std::vector<std::shared_ptr<InGameTimer>> _waitingRemoveTimers;
    bool _inPass = false;
};

}  // namespace GameEngine::Gameplay
