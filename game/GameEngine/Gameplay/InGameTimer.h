#pragma once

#include <functional>

#include "GameEngine/Infrastracture/Types/Event.h"
#include "platform/clock.h"

namespace GameEngine::Gameplay {

/// A one-shot timer measured against the local wall clock (so a change of the device clock moves its
/// end), ticked by InGameTimersManager on every physics step. Main thread only.
class InGameTimer {
public:
    using Callback = std::function<void()>;

    /// Ends `delay` seconds from now on `clock`.
    InGameTimer(float delay, Callback callback, const platform::Clock& clock);
    InGameTimer(const InGameTimer&) = delete;
    InGameTimer& operator=(const InGameTimer&) = delete;

    /// Called on every tick, the last one included.
    Infrastracture::Types::Event<> OnTick;

    /// The share of the time still to run: 1 at creation, 0 at the end time, below 0 after it. A timer
    /// of zero (or negative) delay reads 0 from the start.
    float Progress() const;
    /// At or after the end time: runs the callback and yields true; otherwise false. Then, either way,
    /// every OnTick listener runs.
    bool Tick();
    /// Moves the end time `timeInPause` seconds later.
    void UpdateWithPause(float timeInPause);
    /// Drops every OnTick listener.
    void Dispose();

    platform::DateTime EndTime() const { return _endTime; }

private:
    friend class InGameTimersManager;

    Callback _callback;
    const float _delay;
    platform::DateTime _endTime;
    const platform::Clock& _clock;
    bool _ended = false;    // its callback has been started: it never runs again, even if it threw
    bool _removed = false;  // removed from its manager during a pass
};

}  // namespace GameEngine::Gameplay
