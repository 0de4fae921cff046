/*
 * Tells a virtual clock's barrier when a timer tick is stuck in a wait, and builds an auto-reset
 * event on top of that. Each thread has a pointer to its tick's ticket; BlockingWaitScope and Take
 * raise that ticket's blocked count, which lets WaitSettled return, and the count drops when the
 * wait ends. Event waiters queue in arrival order, linked through nodes on their own stacks.
 */
#include "platform/sync.h"

#include <chrono>

#include "services/tick_context.h"

namespace platform {
namespace services {

TickTicket*& CurrentTicket() {
    thread_local TickTicket* ticket = nullptr;
    return ticket;
}

bool& InTimerTick() {
    thread_local bool inTick = false;
    return inTick;
}

void BlockTicket(TickTicket* ticket) {
    if (ticket == nullptr)
        return;
    std::lock_guard lock(ticket->mutex);
    ++ticket->blocked;
    ticket->cv.notify_all();
}

void UnblockTicket(TickTicket* ticket) {
    if (ticket == nullptr)
        return;
    std::lock_guard lock(ticket->mutex);
    // No notify: lowering the count cannot settle a tick, so the barrier has nothing new to see.
    --ticket->blocked;
}

bool WaitSettled(TickTicket& ticket, int64_t stallLimitMs) {
    std::unique_lock lock(ticket.mutex);
    if (stallLimitMs <= 0) {
        ticket.cv.wait(lock, [&] { return ticket.SettledLocked(); });
        return true;
    }
    if (ticket.cv.wait_for(lock, std::chrono::milliseconds(stallLimitMs),
                           [&] { return ticket.SettledLocked(); }))
        return true;
    // Later waits on this ticket return at once, so a stalled tick costs the limit once.
    ticket.released = true;
    return false;
}

}  // namespace services

BlockingWaitScope::BlockingWaitScope() : tick_(services::CurrentTicket()) {
    services::BlockTicket(static_cast<services::TickTicket*>(tick_));
}

BlockingWaitScope::~BlockingWaitScope() {
    services::UnblockTicket(static_cast<services::TickTicket*>(tick_));
}

struct AutoResetEvent::Waiter {
    services::TickTicket* ticket;  // the virtual-clock tick that waits, if any
    bool released = false;
    Waiter* next = nullptr;
};

void AutoResetEvent::Set() {
    // Under the lock throughout: a released waiter may destroy the event as soon as it returns.
    std::lock_guard lock(mutex_);
    // The oldest waiter gets the signal directly and signalled_ stays false, so one Set ends one
    // wait. With nobody queued, two Sets in a row still leave one signal.
    if (Waiter* w = first_) {
        first_ = w->next;
        if (first_ == nullptr)
            last_ = nullptr;
        w->released = true;
        services::UnblockTicket(w->ticket);  // the barrier may count on the tick from now on
        // All waiters share cv_, so notify_one could wake one whose own flag is still false.
        cv_.notify_all();
    } else {
        signalled_ = true;
    }
}

void AutoResetEvent::Reset() {
    std::lock_guard lock(mutex_);
    signalled_ = false;
}

void AutoResetEvent::Wait() {
    Take(-1);
}

bool AutoResetEvent::WaitFor(int64_t milliseconds) {
    return Take(milliseconds > 0 ? milliseconds : 0);
}

bool AutoResetEvent::Take(int64_t milliseconds) {
    std::unique_lock lock(mutex_);
    if (signalled_) {
        signalled_ = false;
        return true;
    }
    if (milliseconds == 0)
        return false;
    // The node lives on this stack, so it must leave the queue before Take returns: Set unlinks
    // it, or the timeout path below does.
    Waiter self{services::CurrentTicket()};
    (last_ ? last_->next : first_) = &self;
    last_ = &self;
    services::BlockTicket(self.ticket);
    if (milliseconds < 0) {
        cv_.wait(lock, [&] { return self.released; });
        return true;
    }
    if (cv_.wait_for(lock, std::chrono::milliseconds(milliseconds), [&] { return self.released; }))
        return true;
    // Timed out: leave the queue; nobody else will unblock the tick.
    Waiter** link = &first_;
    Waiter* previous = nullptr;
    while (*link != &self) {
        previous = *link;
        link = &(*link)->next;
    }
    *link = self.next;
    if (last_ == &self)
        last_ = previous;
    services::UnblockTicket(self.ticket);
    return false;
}

}  // namespace platform
