// The invoke pump: hands actions from any thread to one owner thread.
#pragma once

#include <atomic>
#include <cstddef>
#include <functional>
#include <thread>

namespace platform {

/// Queues actions from any thread and runs them on its owner thread, the thread that created it.
///
/// Enqueue never runs an action inline, not even on the owner thread. Run, on the owner thread, runs
/// every action queued before it was called, in queue order; actions queued while it runs (by an action
/// or by another thread) wait for the next Run. No lock is ever held while an action runs, so actions
/// may enqueue freely.
///
/// Queue order is one order across all threads: an action is queued at the single atomic step in
/// Enqueue that appends it to the queue, so an Enqueue that returns before another begins (on any
/// thread) has its action run first. Enqueue takes no lock for the queue itself (only, once every few
/// dozen entries, the shared pool's to take a fresh block of entries) and, once that pool holds idle
/// blocks, allocates nothing beyond what the action itself needs. Run with an empty queue takes no lock
/// and writes nothing.
///
/// An exception thrown by an action leaves Run; the actions of that batch that had not run yet stay
/// queued, ahead of anything queued since, and run at the next Run. The throwing action is not retried.
class InvokePump {
public:
    using Action = std::function<void()>;

    /// The calling thread becomes the owner thread.
    InvokePump();
    /// Queued actions that never ran are destroyed without running. No Enqueue may be in progress.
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
    /// Actions queued and not yet run, counted along the queue (for tests and diagnostics). Owner thread
    /// only: a call from another thread counts nothing and logs an error.
    size_t PendingCount() const;

    /// Blocks of queue entries the process has made so far, for every pump together (diagnostics and
    /// tests): it stops growing once the pool holds as many as were ever in use at once.
    static size_t BlocksMade();

    struct Node;  // a queue entry; nodes come in blocks pooled for every pump of the process

private:
    // Producers' line: the newest node; every Enqueue exchanges it once.
    alignas(64) std::atomic<Node*> tail_;
    // Owner thread's line: the node before the oldest queued action (its own action already ran).
    alignas(64) Node* head_;
    const std::thread::id owner_;
    bool running_ = false;
};

}  // namespace platform
