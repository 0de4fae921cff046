// An endless task that runs an action at most once per interval.
#pragma once

#include <cstdint>
#include <string>

#include "GameEngine/Infrastracture/Types/Delegate.h"
#include "platform/clock.h"
#include "platform/tasks.h"

/// Runs its action on a scheduler step when the UTC wall clock is strictly past the due moment, then
/// sets the next due moment to the clock read again after the action plus the interval (the time spent
/// in the action is not counted). It never ends by itself; stop its TaskRoutine from outside.
/// Main thread only.
class IntervalLoopActionEnumerator final : public platform::ITask {
public:
    using Action = GameEngine::Infrastracture::Types::Delegate<void()>;

    /// The first run is due `intervalMS` from now. `methodName` names the action in ToString. `clock`:
    /// the clock to read; nullptr reads the clock of the registry's scene (SingletonManager::GetScene;
    /// std::logic_error without one).
    IntervalLoopActionEnumerator(Action action, int32_t intervalMS, std::string methodName = "Invoke",
                                 const platform::Clock* clock = nullptr);

    /// Runs the action when it is due; always true.
    bool MoveNext() override;
    /// The current element: always none.
    std::nullptr_t Current() const { return nullptr; }
    /// The next run becomes due `IntervalMS` from now.
    void Reset() override;

    /// The interval, rounded to the nearest millisecond.
    int32_t IntervalMS() const;
    /// Takes effect from the next run: the moment already due does not move.
    void SetInterval(int32_t intervalMS);
    /// The full name of the class that declares the action's member (empty for a free function or a
    /// lambda), a full stop, and the method name.
    std::string ToString() const;

private:
    platform::DateTime Now() const;

    const platform::Clock* _clock;
    Action _action;
    platform::DateTime _then = platform::DateTime::MaxValue();
    double _interval = 0;  // milliseconds
    std::string _methodName;
};
