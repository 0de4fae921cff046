/*
 * Moves work from any thread onto the main thread along two paths that Update serves in turn.
 * Fire-and-forget actions go to the invoke pump, or to a parking list until Awake has made one;
 * blocking requests go to a waiting list, and their threads sleep until the batch has run. Awake
 * must come first, on the thread that later calls Update, since the id it records decides whether
 * Wait runs inline. The shared state lives outside any instance, and request objects circle from
 * the pool to the waiting list and back through their waiters.
 */
#include "MainThreadManager.h"

#include <exception>
#include <memory>

#include "platform/log.h"

struct MainThreadManager::Shared {
    std::mutex freeMutex;
    std::vector<MainThreadAction*> freeObjects;                 // guarded by freeMutex
    std::vector<std::unique_ptr<MainThreadAction>> allObjects;  // guarded by freeMutex; owns every action

    std::mutex waitedMutex;
    std::vector<MainThreadAction*> waitedObjects;  // guarded by waitedMutex

    std::vector<MainThreadAction*> tmpObjects;  // main thread only
    bool processing = false;                    // main thread only

    std::mutex earlyMutex;
    std::vector<std::function<void()>> early;                  // guarded by earlyMutex: calls before the pump
    bool warnedEarly = false;                                  // guarded by earlyMutex
    std::vector<std::unique_ptr<platform::InvokePump>> pumps;  // guarded by earlyMutex: current and retired
};

MainThreadManager::Shared& MainThreadManager::State() {
    // Never destroyed: workers may still reach it while the process ends.
    static auto* shared = new Shared();
    return *shared;
}

void MainThreadAction::Wait() {
    // The destructor runs on each way out of Wait, an exception from an inline action included.
    // Resetting and clearing come before the hand-back, because another thread may take the object
    // the moment it is in the free list.
    struct BackToPool {
        MainThreadAction& mta;
        ~BackToPool() {
            mta.waitHandle.Reset();
            mta.action = nullptr;
            MainThreadManager::FreeMainThreadAction(mta);
        }
    } backToPool{*this};
    if (std::this_thread::get_id() == MainThreadManager::mainThread()) {
        if (action)
            action();
        return;
    }
    // The main thread may signal before the next line is reached; the event then stays set and the
    // wait ends at once.
    MainThreadManager::AddMainThreadAction(*this);
    waitHandle.Wait();
}

void MainThreadManager::Awake() {
    MainThreadManager* expected = nullptr;
    if (!_singleton.compare_exchange_strong(expected, this, std::memory_order_acq_rel)) {
        platform::log::Warning("Multiple MainThread InvokePumps were added to the scene.");
        return;
    }
    Shared& s = State();
    // The lock makes the hand-over and the publication one step. A Call that finds no pump checks
    // again under this lock, so its action is either in the list drained here or goes to the pump
    // behind it. Publishing before draining would let new calls overtake early ones.
    std::lock_guard lock(s.earlyMutex);
    s.pumps.push_back(std::make_unique<platform::InvokePump>());
    platform::InvokePump* pump = s.pumps.back().get();
    mainThread(std::this_thread::get_id());
    for (auto& action : s.early) pump->Enqueue(std::move(action));
    s.early.clear();
    _pump.store(pump, std::memory_order_release);
}

void MainThreadManager::Update() {
    // An exception out of Run skips the blocking requests for this frame; their threads stay
    // blocked until a later Update.
    if (platform::InvokePump* pump = Pump())
        pump->Run();
    ProcessMainThreadActions();
}

void MainThreadManager::ProcessMainThreadActions() {
    if (_waitedCount.load(std::memory_order_acquire) == 0)
        return;
    Shared& s = State();
    // A nested run would swap the very list that the loop below is walking.
    if (s.processing)
        return;  // called from inside one of the batch's actions
    {
        // Requests queued while the batch runs land in the emptied waitedObjects and wait for the
        // next call. With the lock released before the loop, an action can itself queue work or
        // take a request.
        std::lock_guard lock(s.waitedMutex);
        s.tmpObjects.swap(s.waitedObjects);  // keeps both capacities: no allocation once warm
        _waitedCount.store(0, std::memory_order_release);
    }
    s.processing = true;
    std::exception_ptr first;
    for (MainThreadAction* mta : s.tmpObjects) {
        try {
            if (mta->action)
                mta->action();
        } catch (...) {
            if (!first) {
                first = std::current_exception();
            } else {
                // Rethrowing inside the handler gives access to the message of an exception caught
                // without a type.
                try {
                    throw;
                } catch (const std::exception& e) {
                    platform::log::Error(
                        "[MainThreadManager::ProcessMainThreadActions] a further action threw: {0}",
                        e.what());
                } catch (...) {
                    platform::log::Error(
                        "[MainThreadManager::ProcessMainThreadActions] a further action threw");
                }
            }
        }
        // The waiter owns the object again from here on.
        mta->waitHandle.Set();
    }
    s.tmpObjects.clear();
    s.processing = false;
    if (first)
        std::rethrow_exception(first);
}

void MainThreadManager::Call(std::function<void()> action) {
    if (!action) {
        platform::log::Warning("[MainThreadManager::Call] an empty action was dropped");
        return;
    }
    if (platform::InvokePump* pump = Pump()) {
        pump->Enqueue(std::move(action));
        return;
    }
    Shared& s = State();
    std::unique_lock lock(s.earlyMutex);
    if (platform::InvokePump* pump = Pump()) {  // Awake published the pump meanwhile
        lock.unlock();
        pump->Enqueue(std::move(action));
        return;
    }
    if (!s.warnedEarly) {
        s.warnedEarly = true;
        platform::log::Warning(
            "[MainThreadManager::Call] no invoke pump yet; actions wait for MainThreadManager.Awake");
    }
    s.early.push_back(std::move(action));
}

MainThreadAction& MainThreadManager::GetMainThreadAction() {
    Shared& s = State();
    std::lock_guard lock(s.freeMutex);
    if (!s.freeObjects.empty()) {
        MainThreadAction* mta = s.freeObjects.front();
        s.freeObjects.erase(s.freeObjects.begin());
        return *mta;
    }
    // std::make_unique cannot reach the private constructor; this class can, as a friend.
    s.allObjects.push_back(std::unique_ptr<MainThreadAction>(new MainThreadAction()));
    return *s.allObjects.back();
}

void MainThreadManager::AddMainThreadAction(MainThreadAction& mta) {
    Shared& s = State();
    std::lock_guard lock(s.waitedMutex);
    s.waitedObjects.push_back(&mta);
    _waitedCount.store(s.waitedObjects.size(), std::memory_order_release);
}

void MainThreadManager::FreeMainThreadAction(MainThreadAction& mta) {
    Shared& s = State();
    std::lock_guard lock(s.freeMutex);
    s.freeObjects.push_back(&mta);
}

size_t MainThreadManager::FreeCount() {
    Shared& s = State();
    std::lock_guard lock(s.freeMutex);
    return s.freeObjects.size();
}

MainThreadManager::~MainThreadManager() {
    MainThreadManager* const inCharge = _singleton.load(std::memory_order_acquire);
    if (inCharge && inCharge != this)
        return;
    Shared& s = State();
    {
        // Calls still waiting for a pump were meant for this run: none of them may run in a later one.
        std::lock_guard lock(s.earlyMutex);
        s.early.clear();
        s.warnedEarly = false;
        if (!inCharge)
            return;
        // The pump itself stays in `pumps`, so a worker that loaded the pointer just before still
        // enqueues into a live object.
        _pump.store(nullptr, std::memory_order_release);
    }
    _singleton.store(nullptr, std::memory_order_release);
    mainThread(std::thread::id{});
    // A request still waiting is released without running rather than left blocked for ever.
    std::vector<MainThreadAction*> stranded;
    {
        std::lock_guard lock(s.waitedMutex);
        stranded.swap(s.waitedObjects);
        _waitedCount.store(0, std::memory_order_release);
    }
    for (MainThreadAction* mta : stranded) mta->waitHandle.Set();
}
