/*
 * Polls a clock on each scheduler step and runs the action once the due moment has passed. Runs
 * are therefore spaced by the interval, the action's own time and the wait for the next step.
 * Intervals missed during a long pause are not made up: one run follows, and the next is counted
 * from its end.
 */
#include "IntervalLoopActionEnumerator.h"

#include <cmath>
#include <stdexcept>

#include "GameEngine/Infrastracture/Singletons/SingletonManager.h"
#include "platform/engine.h"

IntervalLoopActionEnumerator::IntervalLoopActionEnumerator(Action action, int32_t intervalMS,
                                                           std::string methodName,
                                                           const platform::Clock* clock)
    : _clock(clock), _action(std::move(action)), _methodName(std::move(methodName)) {
    // Now reads _clock, which the initialiser list has already set. It throws when no clock can be
    // found, so construction can fail.
    _then = Now().AddMilliseconds(intervalMS);
    _interval = intervalMS;
}

platform::DateTime IntervalLoopActionEnumerator::Now() const {
    if (_clock)
        return _clock->UtcNow();
    platform::Scene* scene = GameEngine::Infrastracture::Singletons::SingletonManager::GetScene();
    platform::Engine* engine = scene ? scene->GetEngine() : nullptr;
    const platform::Clock* clock = engine ? &engine->GetClock() : nullptr;
    if (!clock)
        throw std::logic_error("[IntervalLoopActionEnumerator] no clock: no engine is running");
    return clock->UtcNow();
}

bool IntervalLoopActionEnumerator::MoveNext() {
    // With an interval of 100 ms counted from 0, a step at 100 does nothing and one at 116 runs
    // the action. If that takes 5 ms, the next due moment is 221.
    if (Now() > _then) {
        if (_action)
            _action();
        _then = Now().AddMilliseconds(_interval);
    }
    return true;
}

void IntervalLoopActionEnumerator::Reset() {
    _then = Now().AddMilliseconds(_interval);
}

int32_t IntervalLoopActionEnumerator::IntervalMS() const {
    return static_cast<int32_t>(std::lround(_interval));
}

void IntervalLoopActionEnumerator::SetInterval(int32_t intervalMS) {
    _interval = intervalMS;
}

std::string IntervalLoopActionEnumerator::ToString() const {
    return _action.TargetTypeName() + "." + _methodName;
}
