// The single owner of the game's running thread-pool timers.
#pragma once

#include <cstdint>
#include <functional>
#include <mutex>
#include <vector>

#include "platform/timers.h"

/// Keeps every timer created through it until it is removed. Timers run on the TimerService of the
/// registry's scene (SingletonManager::GetScene). Safe from any thread (a timer may remove itself from
/// its own tick); AddTimer reads the registry and so runs on the main thread.
class Invoker final {
public:
    /// The single Invoker, created on first use.
    static Invoker& Get();
    /// Disposes every timer in the list, in order, and drops the Invoker; the next Get makes a new one.
    /// The old object is kept (empty), so a reference taken before stays valid.
    static void Release();

    /// Forgets every timer without stopping it: they keep running, unknown to the Invoker.
    void Init();

    /// Starts a thread-pool timer whose `callback` runs on a worker thread first after `time` seconds and
    /// then every `time` seconds, both truncated to whole milliseconds (0.1 s gives 100 ms; 0.0999 s
    /// gives 99 ms). A period of 0 ms makes a one-shot timer. A negative or NaN `time` counts as 0
    /// (logged). Without a scene of a running engine in the registry nothing starts (logged) and the
    /// result is an empty Timer. Main thread.
    platform::Timer AddTimer(std::function<void()> callback, float time);
    /// Disposes `timer` and removes it when it is in the list; an empty timer or one not in the list is
    /// left alone.
    void RemoveTimer(const platform::Timer& timer);

    size_t TimerCount() const;

    /// `seconds` as whole milliseconds, truncated toward zero; 0 for negative or NaN values.
    static int64_t ToWholeMilliseconds(float seconds);

private:
    Invoker() = default;

    mutable std::mutex _mutex;
    std::vector<platform::Timer> timers;  // guarded by _mutex
};
