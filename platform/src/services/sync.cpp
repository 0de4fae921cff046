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

bool WaitSettled(TickTicket& ticket, int64_t stallLimitMs) {
    std::unique_lock lock(ticket.mutex);
    if (stallLimitMs <= 0) {
        ticket.cv.wait(lock, [&] { return ticket.SettledLocked(); });
        return true;
    }
    if (ticket.cv.wait_for(lock, std::chrono::milliseconds(stallLimitMs), [&] { return ticket.SettledLocked(); }))
        return true;
    ticket.released = true;
    return false;
}

}  // namespace services

BlockingWaitScope::BlockingWaitScope() : tick_(services::CurrentTicket()) {
    if (auto* ticket = static_cast<services::TickTicket*>(tick_)) {
        std::lock_guard lock(ticket->mutex);
        ++ticket->blocked;
        ticket->cv.notify_all();
    }
}

BlockingWaitScope::~BlockingWaitScope() {
    if (auto* ticket = static_cast<services::TickTicket*>(tick_)) {
        std::lock_guard lock(ticket->mutex);
        --ticket->blocked;
    }
}

void AutoResetEvent::Set() {
    {
        std::lock_guard lock(mutex_);
        signalled_ = true;
    }
    cv_.notify_one();
}

void AutoResetEvent::Reset() {
    std::lock_guard lock(mutex_);
    signalled_ = false;
}

void AutoResetEvent::Wait() {
    std::unique_lock lock(mutex_);
    if (!signalled_) {
        BlockingWaitScope blocking;
        cv_.wait(lock, [&] { return signalled_; });
    }
    signalled_ = false;
}

bool AutoResetEvent::WaitFor(int64_t milliseconds) {
    std::unique_lock lock(mutex_);
    if (!signalled_) {
        if (milliseconds <= 0) return false;
        BlockingWaitScope blocking;
        if (!cv_.wait_for(lock, std::chrono::milliseconds(milliseconds), [&] { return signalled_; })) return false;
    }
    signalled_ = false;
    return true;
}

}  // namespace platform
