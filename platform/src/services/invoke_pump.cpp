#include "platform/invoke_pump.h"

#include <iterator>

#include "platform/log.h"

namespace platform {

InvokePump::InvokePump() : owner_(std::this_thread::get_id()) {}

InvokePump::~InvokePump() = default;

void InvokePump::Enqueue(Action action) {
    if (!action) {
        log::Warning("[InvokePump::Enqueue] dropped an empty action");
        return;
    }
    std::lock_guard lock(mutex_);
    queue_.push_back(std::move(action));
    pending_.store(queue_.size(), std::memory_order_release);
}

size_t InvokePump::Run() {
    if (!IsOwnerThread()) {
        log::Error("[InvokePump::Run] called off the owner thread; nothing run");
        return 0;
    }
    if (running_) {
        log::Error("[InvokePump::Run] called from inside a running action; nothing run");
        return 0;
    }
    // An Enqueue that returned before this call has published a non-zero count.
    if (pending_.load(std::memory_order_acquire) == 0)
        return 0;
    {
        std::lock_guard lock(mutex_);
        batch_.swap(queue_);  // queue_ takes over the batch's spare capacity
        pending_.store(0, std::memory_order_release);
    }
    running_ = true;
    size_t next = 0;
    try {
        for (; next < batch_.size(); ++next) batch_[next]();
    } catch (...) {
        // The rest of the batch goes back ahead of whatever was queued while it ran.
        {
            std::lock_guard lock(mutex_);
            queue_.insert(queue_.begin(),
                          std::make_move_iterator(batch_.begin() + static_cast<ptrdiff_t>(next) + 1),
                          std::make_move_iterator(batch_.end()));
            pending_.store(queue_.size(), std::memory_order_release);
        }
        batch_.clear();
        running_ = false;
        throw;
    }
    const size_t ran = batch_.size();
    batch_.clear();  // destroys the actions' captures here, on the owner thread
    running_ = false;
    return ran;
}

}  // namespace platform
