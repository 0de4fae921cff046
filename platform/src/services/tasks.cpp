/*
 * Runs cooperative tasks and coroutine routines step by step against game time. Run and Start wrap
 * the work in a shared TaskEntry and put it in incoming_; Tick moves incoming_ into active_, gives
 * each entry a turn through Step and then drops the finished ones. The TaskRoutine handle shares
 * the entry, so it can stop the work later or from inside its own step. Clearing the running flag
 * ends the work; the task or frame is then freed through Release, but not while its step is
 * executing. No lock guards the lists or entries, so calls must not overlap across threads.
 */
#include "platform/tasks.h"

#include <cmath>
#include <limits>
#include <stdexcept>

#include "platform/log.h"

namespace platform {
namespace detail {

struct TaskEntry {
    std::shared_ptr<ITask> task;
    Routine::Handle routine;
    double wakeAt = -std::numeric_limits<double>::infinity();  // routines: game time to resume at
    std::weak_ptr<const void> owner;
    bool hasOwner = false;
    bool running = true;
    bool executing = false;  // inside its step right now; its release waits until the step returns

    /// Lets go of the task or destroys the routine frame. Re-entry from a frame's destructors is harmless.
    void Release() {
        task.reset();
        // The handle is emptied before destroy, so a nested Release finds nothing to destroy a
        // second time.
        if (Routine::Handle h = std::exchange(routine, {}))
            h.destroy();
    }
};

}  // namespace detail

namespace {

void LogFailure(std::exception_ptr failure) {
    try {
        std::rethrow_exception(failure);
    } catch (const std::exception& e) {
        log::Error("[TaskScheduler] task failed: {0}", e.what());
    } catch (...) {
        log::Error("[TaskScheduler] task failed: unknown exception");
    }
}

/// Resumes a routine once and records how it left off.
void Resume(detail::TaskEntry& entry, double now) {
    // While this is set, a routine that stops itself only clears running; its frame stays valid
    // for the promise read below and is freed by the Release after it.
    entry.executing = true;
    entry.routine.resume();
    entry.executing = false;
    Routine::promise_type& promise = entry.routine.promise();
    if (promise.failure) {
        LogFailure(promise.failure);
        entry.running = false;
    } else if (entry.routine.done()) {
        entry.running = false;
    }
    if (!entry.running) {
        entry.Release();
        return;
    }
    // A wait of 2 s taken at time 10 wakes at 12. Without a wait, minus infinity lets the next
    // Tick resume it whatever the clock reads.
    entry.wakeAt =
        promise.waitSeconds > 0 ? now + promise.waitSeconds : -std::numeric_limits<double>::infinity();
}

}  // namespace

// --- TaskRoutine ---------------------------------------------------------------------------------------

void TaskRoutine::Stop() {
    if (!entry_ || !entry_->running)
        return;
    // Cleared before Release, so a frame destructor that calls Stop again returns at the check
    // above.
    entry_->running = false;
    if (!entry_->executing)
        entry_->Release();
}

bool TaskRoutine::IsRunning() const {
    return entry_ && entry_->running;
}

// --- TaskCollection ------------------------------------------------------------------------------------

TaskCollection& TaskCollection::Add(std::shared_ptr<ITask> task) {
    if (!task) {
        log::Warning("[TaskCollection::Add] ignored a null task");
        return *this;
    }
    tasks_.push_back(std::move(task));
    return *this;
}

bool TaskCollection::MoveNext() {
    return Advance(nullptr);
}

bool TaskCollection::MoveNextOn(const TaskScheduler& scheduler) {
    return Advance(&scheduler);
}

// Steps the current task; one that finishes hands over to the next within the same call, so a
// chain of tasks that end at once takes a single step.
bool TaskCollection::Advance(const TaskScheduler* scheduler) {
    while (current_ < tasks_.size()) {
        const std::shared_ptr<ITask> task = tasks_[current_];  // a step may Add and move the vector
        if (scheduler ? task->MoveNextOn(*scheduler) : task->MoveNext())
            return true;
        ++current_;
    }
    return false;
}

void TaskCollection::Reset() {
    current_ = 0;
    for (const std::shared_ptr<ITask>& task : tasks_) task->Reset();
}

// --- WaitSecondsTask -----------------------------------------------------------------------------------

WaitSecondsTask::WaitSecondsTask(double seconds, std::function<void()> callback,
                                 std::function<double()> gameTime)
    : seconds_(seconds > 0 ? seconds : 0), callback_(std::move(callback)), gameTime_(std::move(gameTime)) {}

double WaitSecondsTask::Now(const TaskScheduler* scheduler) const {
    if (gameTime_)
        return gameTime_();
    if (scheduler)
        return scheduler->GameTime();
    throw std::logic_error(
        "WaitSecondsTask advanced outside a TaskScheduler tick and without a game-time source");
}

bool WaitSecondsTask::MoveNext() {
    return Advance(nullptr);
}

bool WaitSecondsTask::MoveNextOn(const TaskScheduler& scheduler) {
    return Advance(&scheduler);
}

// The wait counts from the first step, not from construction: 2 s first stepped at time 10 ends at
// 12. Even 0 s takes two steps, as the first one only sets endTime_.
bool WaitSecondsTask::Advance(const TaskScheduler* scheduler) {
    switch (step_) {
        case 0:
            endTime_ = Now(scheduler) + seconds_;
            step_ = 1;
            return true;
        case 1:
            if (Now(scheduler) < endTime_)
                return true;
            step_ = 2;  // before the callback, so a throwing callback still ends the task
            if (callback_)
                callback_();
            return false;
        default:
            return false;
    }
}

void WaitSecondsTask::Reset() {
    log::Warning("[WaitSecondsTask::Reset] a wait task cannot be reset");
}

// --- Routine -------------------------------------------------------------------------------------------

Routine& Routine::operator=(Routine&& other) noexcept {
    if (this != &other) {
        if (handle_)
            handle_.destroy();
        handle_ = std::exchange(other.handle_, {});
    }
    return *this;
}

Routine::~Routine() {
    if (handle_)
        handle_.destroy();
}

// --- TaskScheduler -------------------------------------------------------------------------------------

TaskScheduler::TaskScheduler(GameTimeSource gameTime) : gameTime_(std::move(gameTime)) {
    if (!gameTime_)
        log::Error("[TaskScheduler] created without a game-time source; game time reads 0");
}

TaskScheduler::~TaskScheduler() {
    // Frame destructors may start or stop other tasks; repeat until nothing is left.
    while (!active_.empty() || !incoming_.empty()) {
        // The members are emptied first, so tasks started by frame destructors land there and the
        // next round stops them.
        auto active = std::move(active_);
        auto incoming = std::move(incoming_);
        active_.clear();
        incoming_.clear();
        for (auto* list : {&active, &incoming})
            for (const auto& entry : *list) TaskRoutine(entry).Stop();
    }
}

// Without a source, time stands at 0, so a routine that waits a positive time does not wake.
double TaskScheduler::GameTime() const {
    return gameTime_ ? gameTime_() : 0.0;
}

bool TaskScheduler::Admit(detail::TaskEntry& entry, std::weak_ptr<const void> owner, const char* operation) {
    // A weak pointer that never had an owner and one whose owner has gone both read as expired; only
    // the second shares ownership with anything.
    const bool givenOwner =
        owner.owner_before(std::weak_ptr<const void>()) || std::weak_ptr<const void>().owner_before(owner);
    if (givenOwner && owner.expired()) {
        log::Warning("[TaskScheduler::{0}] refused a task whose owner is already gone", operation);
        return false;
    }
    entry.owner = std::move(owner);
    // Tells Step to stop the task when the owner expires; without it, a task that had no owner
    // would look expired from the start.
    entry.hasOwner = givenOwner;
    return true;
}

TaskRoutine TaskScheduler::Run(std::shared_ptr<ITask> task, std::weak_ptr<const void> owner) {
    if (!task) {
        log::Warning("[TaskScheduler::Run] refused a null task");
        return TaskRoutine();
    }
    auto entry = std::make_shared<detail::TaskEntry>();
    if (!Admit(*entry, std::move(owner), "Run"))
        return TaskRoutine();
    entry->task = std::move(task);
    incoming_.push_back(entry);
    return TaskRoutine(std::move(entry));
}

TaskRoutine TaskScheduler::Start(Routine routine, std::weak_ptr<const void> owner) {
    if (!routine.handle_) {
        log::Warning("[TaskScheduler::Start] refused an empty routine");
        return TaskRoutine();
    }
    auto entry = std::make_shared<detail::TaskEntry>();
    if (!Admit(*entry, std::move(owner), "Start"))
        return TaskRoutine();
    // From here the entry owns the frame. When Admit refuses, it stays with `routine`, whose
    // destructor frees it.
    entry->routine = std::exchange(routine.handle_, {});
    // The first step runs before Start returns, while the entry is in neither list. A routine that
    // ends here is not queued, and the caller gets a handle that is not running.
    Resume(*entry, GameTime());
    if (entry->running)
        incoming_.push_back(entry);
    return TaskRoutine(std::move(entry));
}

void TaskScheduler::Tick() {
    if (ticking_) {
        log::Error("[TaskScheduler::Tick] called from inside a task; nothing run");
        return;
    }
    ticking_ = true;

    active_.insert(active_.end(), std::make_move_iterator(incoming_.begin()),
                   std::make_move_iterator(incoming_.end()));
    incoming_.clear();
    const double now = GameTime();
    // Only the entries present now; tasks started during this pass wait in incoming_.
    const size_t count = active_.size();
    for (size_t i = 0; i < count; ++i) {
        // active_ keeps its layout during the loop: Run and Start add to incoming_, and StopAll
        // erases nothing while ticking_ is set.
        const std::shared_ptr<detail::TaskEntry> entry = active_[i];
        Step(*entry, now);
    }
    Compact();

    ticking_ = false;
}

void TaskScheduler::Step(detail::TaskEntry& entry, double now) {
    if (!entry.running)
        return;
    if (entry.hasOwner && entry.owner.expired()) {
        entry.running = false;
        entry.Release();
        return;
    }
    if (entry.routine) {
        if (now >= entry.wakeAt)
            Resume(entry, now);
        return;
    }
    // Stays false if the step throws, so a failed task ends and is not retried.
    bool more = false;
    entry.executing = true;
    try {
        more = entry.task->MoveNextOn(*this);
    } catch (...) {
        LogFailure(std::current_exception());
    }
    entry.executing = false;
    if (!more)
        entry.running = false;
    // Also reached when the task stopped itself in its step: Stop left the release to this line.
    if (!entry.running)
        entry.Release();
}

void TaskScheduler::Compact() {
    std::erase_if(active_, [](const std::shared_ptr<detail::TaskEntry>& e) { return !e->running; });
}

void TaskScheduler::StopAll() {
    // Copies: stopping may destroy frames whose destructors start or stop tasks.
    const auto active = active_;
    const auto incoming = incoming_;
    for (auto* list : {&active, &incoming})
        for (const auto& entry : *list) TaskRoutine(entry).Stop();
    // Tick walks active_ by index, so erasing during a pass would shift entries under it. It
    // compacts at its own end, and stopped entries left in incoming_ go at the end of the next
    // Tick.
    if (!ticking_) {
        Compact();
        std::erase_if(incoming_, [](const std::shared_ptr<detail::TaskEntry>& e) { return !e->running; });
    }
}

// Stopped entries may stay listed until the next Compact, so the list sizes alone could count too
// many.
size_t TaskScheduler::RunningCount() const {
    size_t n = 0;
    for (const auto& e : active_) n += e->running ? 1 : 0;
    for (const auto& e : incoming_) n += e->running ? 1 : 0;
    return n;
}

}  // namespace platform
