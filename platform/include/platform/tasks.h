// The task scheduler: enumerator tasks and coroutine frame routines advanced once per frame.
#pragma once

#include <coroutine>
#include <cstddef>
#include <exception>
#include <functional>
#include <memory>
#include <utility>
#include <vector>

namespace platform {

class TaskScheduler;

/// An enumerator task: a piece of work done in steps, one step per scheduler Tick.
class ITask {
public:
    virtual ~ITask() = default;
    /// Runs the next step. True: there are more steps (the next one runs at the next Tick); false: the
    /// task has finished.
    virtual bool MoveNext() = 0;
    /// Puts the task back before its first step. The default does nothing.
    virtual void Reset() {}
    /// The next step as a TaskScheduler runs it: `scheduler` is the one advancing the task, for tasks
    /// that read its game time (WaitSecondsTask) or step other tasks (TaskCollection). Valid only
    /// during that step. The default runs MoveNext().
    virtual bool MoveNextOn(const TaskScheduler& scheduler) {
        (void)scheduler;
        return MoveNext();
    }
};

namespace detail {
struct TaskEntry;
}

/// The handle of a task or routine started on a TaskScheduler. Copies refer to the same task; an empty
/// (default) handle refers to none. Dropping the handle does not stop the task. Main thread only.
class TaskRoutine {
public:
    TaskRoutine() = default;

    /// Stops the task: it takes no further step. Stopping a task from inside its own step is allowed (the
    /// step finishes). A stopped routine's coroutine frame, with its locals, is destroyed at once, or
    /// right after its current step when it stops itself. Harmless when empty, finished or stopped.
    void Stop();
    /// True from Run/Start until the task finishes, fails or is stopped.
    bool IsRunning() const;
    explicit operator bool() const { return entry_ != nullptr; }
    friend bool operator==(const TaskRoutine&, const TaskRoutine&) = default;

private:
    friend class TaskScheduler;
    explicit TaskRoutine(std::shared_ptr<detail::TaskEntry> entry) : entry_(std::move(entry)) {}
    std::shared_ptr<detail::TaskEntry> entry_;
};

/// A serial task collection: runs its tasks one after another, each to its end. When one finishes, the
/// next takes its first step in the same MoveNext, so no frame is lost between them. Finishes after its
/// last task (an empty collection finishes at its first step). Tasks added while it runs are run when
/// their turn comes.
class TaskCollection final : public ITask {
public:
    /// Appends `task` (a null task is ignored with a warning). Returns this collection, for chaining.
    TaskCollection& Add(std::shared_ptr<ITask> task);
    bool MoveNext() override;
    /// Steps its current task with MoveNextOn(scheduler).
    bool MoveNextOn(const TaskScheduler& scheduler) override;
    /// Back to the first task; resets every task of the collection.
    void Reset() override;
    size_t Count() const { return tasks_.size(); }

private:
    bool Advance(const TaskScheduler* scheduler);

    std::vector<std::shared_ptr<ITask>> tasks_;
    size_t current_ = 0;
};

/// Waits `seconds` of scaled game time, then calls `callback` (if set) and finishes. Two steps: the first
/// MoveNext starts the wait, and the first MoveNext at or after the end of the wait calls the callback
/// and finishes, so even a wait of 0 s ends one Tick later. It cannot be reset (Reset logs a warning and
/// changes nothing), so the callback runs at most once.
///
/// Game time is read from `gameTime` when one is given, else from the scheduler that is advancing the
/// task (MoveNextOn). Advanced with plain MoveNext and without `gameTime`, it throws std::logic_error.
class WaitSecondsTask final : public ITask {
public:
    explicit WaitSecondsTask(double seconds, std::function<void()> callback = {},
                             std::function<double()> gameTime = {});
    bool MoveNext() override;
    bool MoveNextOn(const TaskScheduler& scheduler) override;
    void Reset() override;

private:
    bool Advance(const TaskScheduler* scheduler);
    double Now(const TaskScheduler* scheduler) const;

    double seconds_;
    std::function<void()> callback_;
    std::function<double()> gameTime_;
    double endTime_ = 0;
    int step_ = 0;  // 0 = not started, 1 = waiting, 2 = done
};

/// `co_await NextFrame{}` inside a Routine: resume at the next Tick.
struct NextFrame {};
/// `co_await WaitSeconds{s}` inside a Routine: resume at the first Tick at which `s` seconds of scaled
/// game time have passed, and never in the same Tick (negative or NaN counts as 0).
struct WaitSeconds {
    double seconds = 0;
};

/// A frame routine: a coroutine returning Routine, started with TaskScheduler::Start. Its body runs at
/// once up to its first co_await, then resumes in the Ticks its awaits ask for. It may co_await only
/// NextFrame and WaitSeconds. A Routine that is never started is destroyed with its object.
class Routine {
public:
    struct promise_type {
        Routine get_return_object() { return Routine(Handle::from_promise(*this)); }
        std::suspend_always initial_suspend() noexcept { return {}; }
        std::suspend_always final_suspend() noexcept { return {}; }
        void return_void() {}
        void unhandled_exception() { failure = std::current_exception(); }

        std::suspend_always await_transform(NextFrame) {
            waitSeconds = 0;
            return {};
        }
        std::suspend_always await_transform(WaitSeconds wait) {
            waitSeconds = wait.seconds > 0 ? wait.seconds : 0;  // NaN fails the test too
            return {};
        }

        double waitSeconds = 0;      // what the last suspension asked for
        std::exception_ptr failure;  // an exception that left the body
    };
    using Handle = std::coroutine_handle<promise_type>;

    Routine(Routine&& other) noexcept : handle_(std::exchange(other.handle_, {})) {}
    Routine& operator=(Routine&& other) noexcept;
    Routine(const Routine&) = delete;
    Routine& operator=(const Routine&) = delete;
    ~Routine();

private:
    friend class TaskScheduler;
    explicit Routine(Handle handle) : handle_(handle) {}
    Handle handle_;
};

/// Runs tasks and frame routines on the main thread, one step of each per Tick.
///
/// Tick is called once per frame by the main loop. Each Tick advances every running task once, in the
/// order they were started; a task started during a Tick (by another task, say) first advances in the
/// next Tick. An exception that escapes a task's step is caught, logged as an error
/// ("[TaskScheduler] task failed: ..."), and that task stops; the others go on.
///
/// Game time (seconds, scaled, for WaitSecondsTask and WaitSeconds) comes from the source given at
/// construction, typically the engine's Time::GameTime(); it is read during Ticks and Starts only.
/// Main thread only.
class TaskScheduler {
public:
    using GameTimeSource = std::function<double()>;

    explicit TaskScheduler(GameTimeSource gameTime);
    /// Stops every task; routine frames are destroyed.
    ~TaskScheduler();
    TaskScheduler(const TaskScheduler&) = delete;
    TaskScheduler& operator=(const TaskScheduler&) = delete;

    /// Schedules `task`; its first step runs at the next Tick. A null task is refused (logged) and gives
    /// an empty handle.
    ///
    /// `owner` (optional; an object's Lifetime::Weak(), say): once it has expired the task is stopped
    /// before its next step, so a task or routine that uses its object never outlives it. An owner that
    /// has already expired is refused like a null task.
    TaskRoutine Run(std::shared_ptr<ITask> task, std::weak_ptr<const void> owner = {});
    /// Starts a frame routine: its body runs now, up to its first co_await (an exception there is
    /// logged as for a step and the routine does not run), then from the next Tick on. A moved-from
    /// Routine gives an empty handle (logged). `owner` as for Run.
    TaskRoutine Start(Routine routine, std::weak_ptr<const void> owner = {});
    /// Advances every running task once. Calling it from inside a task runs nothing (logged).
    void Tick();
    /// Stops every task and routine.
    void StopAll();

    /// Tasks and routines running (started, not finished, not stopped).
    size_t RunningCount() const;
    /// The current game time in seconds.
    double GameTime() const;

private:
    bool Admit(detail::TaskEntry& entry, std::weak_ptr<const void> owner, const char* operation);
    void Step(detail::TaskEntry& entry, double now);
    void Compact();

    GameTimeSource gameTime_;
    std::vector<std::shared_ptr<detail::TaskEntry>> active_;
    std::vector<std::shared_ptr<detail::TaskEntry>> incoming_;  // started since the last Tick began
    bool ticking_ = false;
};

}  // namespace platform
