// The invoke pump: hands actions from any thread to one owner thread.
#pragma once

#include <atomic>
#include <cstddef>
#include <functional>
#include <mutex>
#include <thread>
#include <vector>

namespace platform {

/// Queues actions from any thread and runs them on its owner thread, the thread that created it.
///
/// Enqueue never runs an action inline, not even on the owner thread. Run, on the owner thread, runs
/// every action queued before it was called, in queue order; actions queued while it runs (by an action
/// or by another thread) wait for the next Run. The queue has its own lock, which is never held while
/// an action runs, so actions may enqueue freely. Run with an empty queue takes no lock.
///
/// An exception thrown by an action leaves Run; the actions of that batch that had not run yet stay
/// queued, ahead of anything queued since, and run at the next Run. The throwing action is not retried.
class InvokePump {
public:
    using Action = std::function<void()>;

    /// The calling thread becomes the owner thread.
    InvokePump();
    /// Queued actions that never ran are destroyed without running.
    ~InvokePump();
    InvokePump(const InvokePump&) = delete;
    InvokePump& operator=(const InvokePump&) = delete;

    /// Queues `action` to run on the owner thread at the next Run. Any thread. An empty action is
    /// dropped with a warning.
    void Enqueue(Action action);
    /// Runs the actions queued before this call; returns how many ran. Owner thread only: a call from
    /// another thread, or from inside a running action, runs nothing and logs an error.
    size_t Run();

    std::thread::id OwnerThread() const { return owner_; }
    bool IsOwnerThread() const { return std::this_thread::get_id() == owner_; }
    /// Actions queued and not yet run. Any thread; a snapshot.
    size_t PendingCount() const { return pending_.load(std::memory_order_acquire); }

private:
    const std::thread::id owner_;
    mutable std::mutex mutex_;
    std::vector<Action> queue_;       // guarded by mutex_
    std::vector<Action> batch_;       // owner thread only: the batch being run; keeps its capacity
    std::atomic<size_t> pending_{0};  // size of queue_, readable without the lock
    bool running_ = false;            // owner thread only
};

}  // namespace platform
