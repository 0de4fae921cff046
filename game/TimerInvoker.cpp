#include "TimerInvoker.h"

#include <atomic>
#include <mutex>
#include <utility>
#include <vector>

#include "Invoker.h"
#include "MainThreadManager.h"
#include "platform/timers.h"

namespace {

// An immutable handler list. Replaced lists are retired, not freed, until the timer itself goes: the
// main thread may still be walking one while a worker swaps in the next.
struct HandlerList {
    std::vector<TimerInvoker::Handler> items;
    HandlerList* retiredNext = nullptr;
};

// The shared "do nothing" list every timer starts with and returns to on Stop.
HandlerList& NoHandlers() {
    static auto* list = new HandlerList();
    return *list;
}

}  // namespace

// Shared by the owning TimerInvoker, the pool timer's tick and every queued delivery, so none of them
// outlives what it uses.
class TimerInvoker::Core : public std::enable_shared_from_this<Core> {
public:
    explicit Core(float time) : _time(time) {}

    ~Core() {
        Retire(_handlers.load(std::memory_order_acquire));
        for (HandlerList* list = _retired.load(std::memory_order_acquire); list;) {
            HandlerList* next = list->retiredNext;
            delete list;
            list = next;
        }
    }

    void Start(float period) {
        // The pool timer keeps the core alive while it runs (a Delay has no other owner); disposing the
        // timer releases its callback and so ends that hold.
        platform::Timer timer =
            Invoker::Get().AddTimer([self = shared_from_this()] { self->OnTimerEvent(); }, period);
        std::lock_guard lock(_timerMutex);
        if (_stopped) {
            timer.Dispose();
            return;
        }
        _timer = timer;
    }

    void OnTimerEvent() {
        if (IsStopped())
            return;
        float elapsed = _elapsed.fetch_add(1.0f, std::memory_order_acq_rel) + 1.0f;
        if (_time > 0 && elapsed > _time) {
            Stop();
            return;
        }
        MainThreadManager::Call([self = shared_from_this()] { self->OnUpdateMainThread(); });
    }

    void OnUpdateMainThread() {
        const HandlerList* list = _handlers.load(std::memory_order_acquire);
        for (const Handler& handler : list->items) handler();
    }

    void Stop() {
        platform::Timer timer;
        {
            std::lock_guard lock(_timerMutex);
            _stopped = true;
            timer = std::exchange(_timer, platform::Timer{});
        }
        if (timer) {
            Invoker::Get().RemoveTimer(timer);
            timer.Dispose();  // also when an Invoker::Init made the Invoker forget it
        }
        Retire(_handlers.exchange(&NoHandlers(), std::memory_order_acq_rel));
    }

    bool IsStopped() const {
        std::lock_guard lock(_timerMutex);
        return _stopped;
    }

    void Add(Handler handler) {
        if (!handler)
            return;
        auto* next = new HandlerList();
        HandlerList* current = _handlers.load(std::memory_order_acquire);
        do {
            next->items = current->items;
            next->items.push_back(handler);
        } while (!_handlers.compare_exchange_weak(current, next, std::memory_order_acq_rel,
                                                  std::memory_order_acquire));
        Retire(current);
    }

    void Remove(const Handler& handler) {
        auto* next = new HandlerList();
        HandlerList* current = _handlers.load(std::memory_order_acquire);
        do {
            next->items = current->items;
            bool found = false;
            for (size_t i = next->items.size(); i-- > 0;) {
                if (next->items[i] == handler) {
                    next->items.erase(next->items.begin() + static_cast<std::ptrdiff_t>(i));
                    found = true;
                    break;
                }
            }
            if (!found) {
                delete next;
                return;
            }
        } while (!_handlers.compare_exchange_weak(current, next, std::memory_order_acq_rel,
                                                  std::memory_order_acquire));
        Retire(current);
    }

    float Elapsed() const { return _elapsed.load(std::memory_order_acquire); }
    size_t HandlerCount() const { return _handlers.load(std::memory_order_acquire)->items.size(); }

private:
    void Retire(HandlerList* list) {
        if (!list || list == &NoHandlers())
            return;
        list->retiredNext = _retired.load(std::memory_order_acquire);
        while (!_retired.compare_exchange_weak(list->retiredNext, list, std::memory_order_acq_rel,
                                               std::memory_order_acquire)) {
        }
    }

    const float _time;
    std::atomic<float> _elapsed{0.0f};
    std::atomic<HandlerList*> _handlers{&NoHandlers()};
    std::atomic<HandlerList*> _retired{nullptr};
    mutable std::mutex _timerMutex;
    platform::Timer _timer;  // guarded by _timerMutex
    bool _stopped = false;   // guarded by _timerMutex
};

TimerInvoker::TimerInvoker(float period, float time) : _core(std::make_shared<Core>(time)) {
    _core->Start(period);
}

TimerInvoker::~TimerInvoker() {
    _core->Stop();
}

void TimerInvoker::AddOnUpdate(Handler handler) {
    _core->Add(std::move(handler));
}
void TimerInvoker::RemoveOnUpdate(const Handler& handler) {
    _core->Remove(handler);
}
void TimerInvoker::OnTimerEvent() {
    _core->OnTimerEvent();
}
void TimerInvoker::OnUpdateMainThread() {
    _core->OnUpdateMainThread();
}
void TimerInvoker::Stop() {
    _core->Stop();
}
float TimerInvoker::Elapsed() const {
    return _core->Elapsed();
}
bool TimerInvoker::IsRunning() const {
    return !_core->IsStopped();
}
size_t TimerInvoker::HandlerCount() const {
    return _core->HandlerCount();
}

void TimerInvoker::Delay(float delay, std::function<void()> callback) {
    auto core = std::make_shared<Core>(-1.0f);
    std::weak_ptr<Core> weak = core;
    // Subscribed before the timer starts, so no tick can find the list still empty.
    core->Add(Handler([weak, callback = std::move(callback)] {
        auto timer = weak.lock();
        if (!timer || timer->IsStopped())
            return;
        timer->Stop();
        if (callback)
            callback();
    }));
    core->Start(delay);
}
