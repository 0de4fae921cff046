// The gate through which code on any thread hands work to the main (engine) thread.
#pragma once

#include <atomic>
#include <functional>
#include <mutex>
#include <thread>
#include <type_traits>
#include <utility>
#include <vector>

#include "GameEngine/Infrastracture/Interfaces/IAwake.h"
#include "GameEngine/Infrastracture/Interfaces/IUpdate.h"
#include "GameEngine/Infrastracture/Singletons/Singleton.h"
#include "platform/invoke_pump.h"
#include "platform/sync.h"

class MainThreadManager;

/// A pooled blocking request: its action runs on the main thread while the requesting thread waits.
///
/// Take one with MainThreadManager::GetMainThreadAction(), set `action`, call Wait(). Wait() returns the
/// object to the pool by itself: do not touch it afterwards. Objects are never destroyed; once the pool
/// holds an idle one, a request allocates nothing (keep `action` small enough for std::function's inline
/// storage, such as a lambda capturing one pointer).
class MainThreadAction {
public:
    MainThreadAction(const MainThreadAction&) = delete;
    MainThreadAction& operator=(const MainThreadAction&) = delete;

    /// The work to run on the main thread; may be empty. Cleared after each use.
    std::function<void()> action;

    /// On the main thread: runs `action` at once. On any other thread: queues this request and blocks,
    /// with no time-out, until the main thread has run it in MainThreadManager::Update (so it waits while
    /// the main thread runs no frames). Either way the object then goes back to the pool with `action`
    /// cleared and its event not signalled. An exception from `action` run inline propagates after the
    /// object is back in the pool; one from a queued action reaches the main loop instead, and the waiter
    /// is released all the same.
    void Wait();

private:
    friend class MainThreadManager;
    MainThreadAction() = default;

    platform::AutoResetEvent waitHandle;
};

/// Main-thread dispatch: fire-and-forget Call on the invoke pump, and the blocking MainThreadAction form.
///
/// The state is class-wide, so that any thread reaches it through the static operations, and belongs to
/// the instance whose Awake made the pump: from that Awake until that instance is destroyed (the end of
/// the bootstrap's run) the pump, the main thread and the instance are published; its destruction takes
/// them back (see ~MainThreadManager). The pool of blocking requests lives for the whole process. Call
/// queues without a lock (the pump appends with one atomic exchange, which fixes the order across
/// threads). Locks: one on the pool and one on the waiting requests; each is held only to move entries,
/// never while an action runs or a thread waits, and never two at once.
///
/// Work queued with Call before Awake has created the pump is kept, in order, and handed to the pump when
/// Awake creates it (the first such call logs a warning), so nothing queued early is lost.
class MainThreadManager final : public GameEngine::Infrastracture::Singletons::Singleton,
                                public GameEngine::Infrastracture::Interfaces::IAwake,
                                public GameEngine::Infrastracture::Interfaces::IUpdate {
public:
    MainThreadManager() = default;
    /// The instance whose Awake made the pump takes back what it published, so a later Awake (a later
    /// run) starts afresh: no pump, no main thread, no instance; a request still waiting is released
    /// without running, and the pump is retired, not destroyed, so a late Call from a worker is harmless
    /// (its action never runs). Calls still waiting for a pump are dropped, also by an instance that
    /// never woke while no other one is in charge. Idle requests stay pooled. Only while no thread is
    /// inside Wait() for a request it expects to run. While another instance is in charge, nothing
    /// changes.
    ~MainThreadManager() override;

    /// Main thread, once: creates the pump (owned by this thread) and records this thread as the main
    /// thread. A second instance's Awake only writes "Multiple MainThread InvokePumps were added to the
    /// scene." and changes nothing.
    void Awake() override;
    /// Main thread, every frame: runs the actions queued with Call since the last run (in queue order),
    /// then the waiting blocking requests. An exception from an action leaves Update; queued actions
    /// that had not run yet run at the next Update.
    void Update() override;
    /// Main thread: runs the batch of waiting blocking requests and releases their waiters. Every action
    /// of the batch runs exactly once and every waiter is released in this call even when an action
    /// throws; the first exception is rethrown after the batch, later ones are logged.
    void ProcessMainThreadActions();

    /// Any thread: queues `action` to run on the main thread at the next Update; never runs it inline.
    /// An empty action is dropped (logged).
    static void Call(std::function<void()> action);
    /// Any thread: queues `func(obj)`, called with the very object passed.
    template <class F, class O>
    requires std::is_invocable_v<F&, O&>
    static void Call(F func, O obj) {
        Call(std::function<void()>([func = std::move(func), obj = std::move(obj)]() mutable { func(obj); }));
    }

    /// Any thread: an idle request from the pool (the oldest returned first), or a new one.
    static MainThreadAction& GetMainThreadAction();
    static void AddMainThreadAction(MainThreadAction& mta);
    static void FreeMainThreadAction(MainThreadAction& mta);

    /// The thread of the first Awake; an empty id before it.
    static std::thread::id mainThread() { return _mainThread.load(std::memory_order_acquire); }
    static void mainThread(std::thread::id id) { _mainThread.store(id, std::memory_order_release); }
    /// The pump created by the first Awake; nullptr before it.
    static platform::InvokePump* Pump() { return _pump.load(std::memory_order_acquire); }

    /// Idle requests in the pool and requests waiting for the main thread, for diagnostics and tests.
    static size_t FreeCount();
    static size_t WaitingCount() { return _waitedCount.load(std::memory_order_acquire); }

private:
    struct Shared;
    static Shared& State();

    static inline std::atomic<std::thread::id> _mainThread{};
    static inline std::atomic<platform::InvokePump*> _pump{nullptr};
    static inline std::atomic<MainThreadManager*> _singleton{nullptr};
    // Size of the waiting list, kept under its lock, so the per-frame emptiness test needs no lock.
    static inline std::atomic<size_t> _waitedCount{0};
};
