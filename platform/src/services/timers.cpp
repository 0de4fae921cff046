/*
 * Runs timer callbacks on a pool of worker threads, driven by real time or by a VirtualClock.
 * Create puts a timer in a heap ordered by due time; when it comes due, FireLocked queues a Job
 * and puts a periodic timer's next slot back, and a worker runs the callback in RunJob. With a
 * real clock SchedulerLoop does the firing; a virtual clock calls NextDue, RunDue and Settle
 * instead and waits for ticks through their TickTickets. Locks are taken in the order clock, core,
 * timer, and callbacks run with neither the core's nor the timer's held.
 */
#include "platform/timers.h"

#include <algorithm>
#include <atomic>
#include <chrono>
#include <condition_variable>
#include <deque>
#include <exception>
#include <mutex>
#include <thread>
#include <vector>

#include "platform/clock.h"
#include "platform/log.h"
#include "services/tick_context.h"

namespace platform {
namespace detail {

struct TimerState {
    std::mutex mutex;
    TimerService::Callback callback;  // released once disposed and no tick uses it
    bool disposed = false;            // no new tick may start
    // Also decides who frees the callback after disposal: Dispose or Shutdown when false, the
    // worker at the end of RunJob when true.
    bool busy = false;                // a tick is queued or running
    bool oneShot = false;
    int64_t periodNs = 0;
    uint64_t sequence = 0;  // creation order, for ties between equal due times
    // Shared with the core, so a Timer handle does not depend on the core's lifetime to lower it.
    std::shared_ptr<std::atomic<int64_t>> activeCount;

    /// Marks the timer disposed once. Caller holds `mutex`.
    void DisposeLocked() {
        // Timer::Dispose, Shutdown and a one-shot's own tick can all get here, and the count must
        // drop only once.
        if (disposed)
            return;
        disposed = true;
        activeCount->fetch_sub(1, std::memory_order_acq_rel);
    }
};

namespace {

std::atomic<uint64_t> g_timerSequence{0};  // process-wide, so ties order across services too

struct Pending {
    int64_t dueNs;
    std::shared_ptr<TimerState> state;
};

/// Min-heap order on (due time, creation sequence).
bool Later(const Pending& a, const Pending& b) {
    // The std heap functions put the greatest element in front; treating the later entry as the
    // smaller one brings the earliest there.
    if (a.dueNs != b.dueNs)
        return a.dueNs > b.dueNs;
    return a.state->sequence > b.state->sequence;
}

struct Job {
    std::shared_ptr<TimerState> state;
    std::shared_ptr<services::TickTicket> ticket;  // set under a virtual clock
};

struct Worker {
    std::thread thread;
    bool exited = false;  // guarded by the core's mutex
};

}  // namespace

/// The shared part of a TimerService. Worker threads hold it too, so a thread left behind at shutdown
/// never touches freed memory.
class TimerCore final : public VirtualClock::Driven, public std::enable_shared_from_this<TimerCore> {
public:
    TimerCore(Clock& clock, TimerServiceSettings settings)
        : clock_(clock),
          virtual_(dynamic_cast<VirtualClock*>(&clock)),
          settings_(settings),
          activeCount_(std::make_shared<std::atomic<int64_t>>(0)) {
        // At least one worker, and a maximum no lower than the starting number: 4 workers with a
        // maximum of 2 gives 4.
        settings_.workerThreads = std::max(1, settings_.workerThreads);
        settings_.maxWorkerThreads = std::max(settings_.workerThreads, settings_.maxWorkerThreads);
    }

    // Separate from the constructor, since shared_from_this needs a shared_ptr that already owns
    // the core.
    void Start() {
        {
            std::lock_guard lock(mutex_);
            for (int i = 0; i < settings_.workerThreads; ++i) SpawnWorkerLocked();
            if (virtual_ == nullptr)
                scheduler_ = std::thread([self = shared_from_this()] { self->SchedulerLoop(); });
        }
        // The clock's lock comes before ours (Advance holds it while calling in), so never under ours.
        if (virtual_ != nullptr)
            virtual_->Attach(*this);
    }

    bool IsVirtual() const { return virtual_ != nullptr; }
    size_t ActiveCount() const { return static_cast<size_t>(std::max<int64_t>(0, activeCount_->load())); }

    Timer Create(TimerService::Callback callback, int64_t dueMs, int64_t periodMs) {
        if (!callback) {
            log::Warning("[TimerService::Create] refused a timer without a callback");
            return Timer();
        }
        if (dueMs < 0 || periodMs < 0) {
            log::Warning("[TimerService::Create] negative due time {0} ms or period {1} ms taken as 0", dueMs,
                         periodMs);
            dueMs = std::max<int64_t>(0, dueMs);
            periodMs = std::max<int64_t>(0, periodMs);
        }
        // Declared outside the lock, so if the service is stopping, the callback's captures die
        // after the unlock.
        auto state = std::make_shared<TimerState>();
        state->callback = std::move(callback);
        state->oneShot = periodMs == 0;
        state->periodNs = services::MsToNs(periodMs);
        state->activeCount = activeCount_;
        {
            std::lock_guard lock(mutex_);
            if (stopping_) {
                log::Warning("[TimerService::Create] the service is shutting down; no timer created");
                return Timer();
            }
            state->sequence = g_timerSequence.fetch_add(1, std::memory_order_relaxed);
            activeCount_->fetch_add(1, std::memory_order_acq_rel);
            // Huge due times saturate at INT64_MAX instead of wrapping into the past.
            PushLocked({services::SaturatingAdd(clock_.NowNs(), services::MsToNs(dueMs)), state});
        }
        // The new timer may be due before the one the scheduler sleeps for.
        schedulerCv_.notify_one();
        return Timer(state);
    }

    // Disposes the waiting timers, lets the workers drain the queue, and joins those that finish
    // within shutdownWaitMs. A worker still in a callback after that is detached.
    void Shutdown() {
        // Done before taking mutex_, which an Advance in progress needs in order to finish.
        if (virtual_ != nullptr)
            virtual_->Detach(*this);  // waits for an Advance in progress
        std::vector<TimerService::Callback> released;
        {
            std::lock_guard lock(mutex_);
            stopping_ = true;
            for (Pending& p : heap_) {
                std::lock_guard stateLock(p.state->mutex);
                p.state->DisposeLocked();
                // A busy timer's callback may be running right now; RunJob frees it afterwards.
                if (!p.state->busy)
                    released.push_back(std::move(p.state->callback));
            }
            heap_.clear();
            for (Job& job : jobs_) {  // queued ticks (one-shots have no heap entry): skipped by the workers
                std::lock_guard stateLock(job.state->mutex);
                job.state->DisposeLocked();
            }
        }
        released.clear();  // captured objects die outside every lock
        schedulerCv_.notify_all();
        workersCv_.notify_all();
        if (scheduler_.joinable())
            scheduler_.join();

        std::unique_lock lock(mutex_);
        const auto allExited = [&] {
            return std::all_of(workers_.begin(), workers_.end(), [](const Worker& w) { return w.exited; });
        };
        if (!exitedCv_.wait_for(
                lock, std::chrono::milliseconds(std::max<int64_t>(0, settings_.shutdownWaitMs)), allExited)) {
            int left = 0;
            for (Worker& w : workers_)
                if (!w.exited)
                    ++left;
            log::Warning(
                "[TimerService] {0} timer tick(s) still running at shutdown; leaving their threads behind",
                left);
        }
        std::vector<std::thread> toJoin;
        // Threads are moved out or detached, but workers_ keeps its size, since a late worker
        // still sets exited at its index.
        for (Worker& w : workers_) {
            if (w.exited) {
                toJoin.push_back(std::move(w.thread));
            } else {
                w.thread.detach();
            }
        }
        lock.unlock();
        for (std::thread& t : toJoin) t.join();
    }

    // --- virtual clock -------------------------------------------------------------------------------

    std::optional<VirtualClock::DueSlot> NextDue() override {
        std::lock_guard lock(mutex_);
        DropDisposedTopLocked();
        if (heap_.empty())
            return std::nullopt;
        return VirtualClock::DueSlot{heap_.front().dueNs, heap_.front().state->sequence};
    }

    void RunDue(VirtualClock::DueSlot slot, int64_t stallLimitMs) override {
        auto ticket = std::make_shared<services::TickTicket>();
        {
            std::lock_guard lock(mutex_);
            DropDisposedTopLocked();
            // The heap may have changed since NextDue returned this slot, through a Dispose or
            // Create on another thread; then nothing runs for it.
            if (heap_.empty() || heap_.front().dueNs != slot.dueNs ||
                heap_.front().state->sequence != slot.sequence)
                return;
            Pending due = PopLocked();
            if (!FireLocked(due, slot.dueNs, ticket))
                return;
            // Kept for Settle: a tick that blocks counts as settled now but may go on running
            // after its wait ends.
            inFlight_.push_back(ticket);
        }
        // Waits without mutex_, which the worker needs to take the job and the callback needs if
        // it creates a timer.
        if (!services::WaitSettled(*ticket, stallLimitMs))
            WarnStalled(stallLimitMs);
    }

    void Settle(int64_t stallLimitMs) override {
        std::vector<std::shared_ptr<services::TickTicket>> waiting;
        {
            std::lock_guard lock(mutex_);
            // Blocked ticks stay listed, because their wait may end and leave them running again.
            std::erase_if(inFlight_, [](const std::shared_ptr<services::TickTicket>& t) {
                std::lock_guard ticketLock(t->mutex);
                return t->done || t->released;
            });
            waiting = inFlight_;
        }
        for (const auto& ticket : waiting)
            if (!services::WaitSettled(*ticket, stallLimitMs))
                WarnStalled(stallLimitMs);
    }

private:
    static void WarnStalled(int64_t stallLimitMs) {
        log::Warning(
            "[VirtualClock::Advance] a timer tick still runs after {0} ms without declaring a blocking "
            "wait; going on without it",
            stallLimitMs);
    }

    void PushLocked(Pending p) {
        heap_.push_back(std::move(p));
        std::push_heap(heap_.begin(), heap_.end(), Later);
    }

    Pending PopLocked() {
        std::pop_heap(heap_.begin(), heap_.end(), Later);
        Pending p = std::move(heap_.back());
        heap_.pop_back();
        return p;
    }

    // Looks only at the top; a disposed timer further down stays until it gets there.
    void DropDisposedTopLocked() {
        while (!heap_.empty()) {
            bool disposed;
            {
                std::lock_guard stateLock(heap_.front().state->mutex);
                disposed = heap_.front().state->disposed;
            }
            if (!disposed)
                return;
            PopLocked();
        }
    }

    /// Starts the tick of `due` unless its timer is disposed or still busy with its previous tick, and
    /// puts the timer's next tick in the heap. True when a tick was queued for a worker.
    bool FireLocked(const Pending& due, int64_t nowNs, std::shared_ptr<services::TickTicket> ticket) {
        TimerState& state = *due.state;
        bool queued = false;
        {
            std::lock_guard stateLock(state.mutex);
            if (state.disposed)
                return false;
            // A timer does not overlap itself: if its previous tick is still queued or running,
            // this slot is skipped, not saved up.
            if (!state.busy) {
                state.busy = true;
                queued = true;
            }
        }
        if (queued) {
            jobs_.push_back({due.state, std::move(ticket)});
            // Starts another worker when jobs outnumber idle ones. A worker that was notified but
            // has not woken still counts as idle, and its job still counts as queued, so the two
            // match.
            if (jobs_.size() > static_cast<size_t>(idleWorkers_) &&
                workers_.size() < static_cast<size_t>(settings_.maxWorkerThreads))
                SpawnWorkerLocked();
            workersCv_.notify_one();
        }
        if (!state.oneShot) {
            int64_t next = services::SaturatingAdd(due.dueNs, state.periodNs);
            if (next <= nowNs && state.periodNs > 0) {  // late: skip to the first slot after now
                // Due at 10 with period 10 and now 35: 25 / 10 + 1 = 3 periods, so the next tick
                // is at 40, still on the timer's own grid.
                const int64_t missed = (nowNs - due.dueNs) / state.periodNs + 1;
                next = services::SaturatingAdd(
                    due.dueNs, missed > INT64_MAX / state.periodNs ? INT64_MAX : missed * state.periodNs);
            }
            PushLocked({next, due.state});
        }
        return queued;
    }

    void SpawnWorkerLocked() {
        // The thread gets an index because growth of workers_ moves the elements. It blocks on
        // mutex_, which the caller holds, until its entry is complete.
        const size_t index = workers_.size();
        workers_.push_back(Worker{});
        workers_.back().thread = std::thread([self = shared_from_this(), index] { self->WorkerLoop(index); });
    }

    void SchedulerLoop() {
        std::unique_lock lock(mutex_);
        while (!stopping_) {
            DropDisposedTopLocked();
            if (heap_.empty()) {
                // The waits here have no predicate: after a wake, spurious or not, the loop looks
                // at stopping_ and the heap afresh.
                schedulerCv_.wait(lock);
                continue;
            }
            const int64_t now = clock_.NowNs();
            if (heap_.front().dueNs > now) {
                // Bounded, so a far-off due time cannot overflow the wait's deadline.
                const int64_t waitNs = std::min<int64_t>(heap_.front().dueNs - now, 3600LL * 1000000000LL);
                schedulerCv_.wait_for(lock, std::chrono::nanoseconds(waitNs));
                continue;
            }
            Pending due = PopLocked();
            FireLocked(due, now, nullptr);
        }
    }

    void WorkerLoop(size_t index) {
        std::unique_lock lock(mutex_);
        for (;;) {
            ++idleWorkers_;
            // Stopping also ends the wait, but queued jobs are still taken then, so their busy
            // flags are cleared and their tickets marked done.
            workersCv_.wait(lock, [&] { return stopping_ || !jobs_.empty(); });
            --idleWorkers_;
            if (jobs_.empty())
                break;  // stopping with nothing left to do
            Job job = std::move(jobs_.front());
            jobs_.pop_front();
            lock.unlock();
            RunJob(job);
            lock.lock();
        }
        workers_[index].exited = true;
        exitedCv_.notify_all();
    }

    static void RunJob(const Job& job) {
        TimerState& state = *job.state;
        bool run = false;
        TimerService::Callback released;
        {
            std::lock_guard lock(state.mutex);
            // Disposed between queueing and now: the callback is skipped, but the ticket below is
            // still marked done, or a barrier would keep waiting for it.
            if (state.disposed) {
                state.busy = false;
                released = std::move(state.callback);
            } else {
                // A one-shot counts as inactive before its callback runs; busy stays true, so
                // Dispose does not take the callback away under it.
                if (state.oneShot)
                    state.DisposeLocked();
                run = true;
            }
        }
        if (run) {
            services::InTimerTick() = true;
            // Null under a real clock, where no barrier waits. The job's shared_ptr keeps the
            // ticket alive while this thread points to it.
            services::CurrentTicket() = job.ticket.get();
            try {
                state.callback();  // not reset while busy, so no lock is needed to call it
            } catch (const std::exception& e) {
                log::Error("[TimerService] timer callback failed: {0}", e.what());
            } catch (...) {
                log::Error("[TimerService] timer callback failed: unknown exception");
            }
            services::CurrentTicket() = nullptr;
            services::InTimerTick() = false;
            std::lock_guard lock(state.mutex);
            state.busy = false;
            if (state.disposed)
                released = std::move(state.callback);
        }
        // Comes after busy is cleared, so a barrier that moves on at once finds the timer free for
        // its next slot.
        if (job.ticket) {
            std::lock_guard lock(job.ticket->mutex);
            job.ticket->done = true;
            job.ticket->cv.notify_all();
        }
        // `released` dies here, outside every lock: its captures may dispose timers.
    }

    Clock& clock_;
    VirtualClock* const virtual_;
    TimerServiceSettings settings_;
    std::shared_ptr<std::atomic<int64_t>> activeCount_;

    std::mutex mutex_;  // guards everything below; taken before any timer's own mutex
    std::condition_variable schedulerCv_;
    std::condition_variable workersCv_;
    std::condition_variable exitedCv_;
    std::vector<Pending> heap_;
    std::deque<Job> jobs_;
    std::vector<Worker> workers_;
    std::vector<std::shared_ptr<services::TickTicket>> inFlight_;  // virtual ticks not known to be done
    int idleWorkers_ = 0;
    bool stopping_ = false;
    std::thread scheduler_;
};

}  // namespace detail

// Does not wait for a running callback, so it can be called from inside one; that tick finishes
// and RunJob then frees the callback.
void Timer::Dispose() {
    if (!state_)
        return;
    TimerService::Callback released;  // declared before the lock, so it dies after the unlock
    std::lock_guard lock(state_->mutex);
    state_->DisposeLocked();
    if (!state_->busy)
        released = std::move(state_->callback);
}

bool Timer::IsActive() const {
    if (!state_)
        return false;
    std::lock_guard lock(state_->mutex);
    return !state_->disposed;
}

TimerService::TimerService(Clock& clock, TimerServiceSettings settings)
    : core_(std::make_shared<detail::TimerCore>(clock, settings)) {
    core_->Start();
}

TimerService::~TimerService() {
    core_->Shutdown();
}

Timer TimerService::Create(Callback callback, int64_t dueMs, int64_t periodMs) {
    return core_->Create(std::move(callback), dueMs, periodMs);
}

size_t TimerService::ActiveCount() const {
    return core_->ActiveCount();
}

bool TimerService::IsVirtual() const {
    return core_->IsVirtual();
}

}  // namespace platform
