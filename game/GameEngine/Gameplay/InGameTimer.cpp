/*
 * Compares a stored end time with the clock on each call, so nothing counts down between ticks and
 * a pause is absorbed by shifting that end time.
 */
#include "GameEngine/Gameplay/InGameTimer.h"

namespace GameEngine::Gameplay {

InGameTimer::InGameTimer(float delay, Callback callback, const platform::Clock& clock)
    : _callback(std::move(callback)),
      _delay(delay),
      _endTime(clock.LocalNow().AddSeconds(delay)),
      _clock(clock) {}

float InGameTimer::Progress() const {
    if (!(_delay > 0))
        return 0.0f;
    // With a delay of 10 s and 4 s left this gives 0.4.
    return static_cast<float>(_endTime.SecondsSince(_clock.LocalNow()) / _delay);
}

bool InGameTimer::Tick() {
    bool ended = _clock.LocalNow() >= _endTime;
    if (ended) {
        // Set before the callback runs, so FinishPass can still drop this timer if the callback
        // throws.
        _ended = true;
        if (_callback)
            _callback();
    }
    OnTick.Invoke();
    return ended;
}

void InGameTimer::UpdateWithPause(float timeInPause) {
    _endTime = _endTime.AddSeconds(timeInPause);
}

void InGameTimer::Dispose() {
    OnTick.Clear();
}

}  // namespace GameEngine::Gameplay
