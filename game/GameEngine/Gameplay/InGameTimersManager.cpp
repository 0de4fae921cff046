/*
 * Owns the running timers through shared pointers and walks them on each fixed step, while
 * callbacks may add or remove timers mid-walk. To allow that, removals during a pass only set a
 * flag, and FinishPass erases the flagged timers once the walk is over. The pause handler works on
 * the same list, moving end times by the measured pause.
 */
#include "GameEngine/Gameplay/InGameTimersManager.h"

#include <algorithm>
#include <stdexcept>

#include "GameEngine/Infrastracture/Singletons/SingletonManager.h"
#include "platform/engine.h"

namespace GameEngine::Gameplay {

const platform::Clock& InGameTimersManager::Clock() const {
    if (_clockOverride)
        return *_clockOverride;
    platform::Scene* scene = Infrastracture::Singletons::SingletonManager::GetScene();
    platform::Engine* engine = scene ? scene->GetEngine() : nullptr;
    const platform::Clock* clock = engine ? &engine->GetClock() : nullptr;
    if (!clock)
        throw std::logic_error("[InGameTimersManager] no clock: no engine is running");
    return *clock;
}

std::shared_ptr<InGameTimer> InGameTimersManager::AddTimer(float delay, InGameTimer::Callback callback) {
    auto timer = std::make_shared<InGameTimer>(delay, std::move(callback), Clock());
    _timers.push_back(timer);
    return timer;
}

void InGameTimersManager::RemoveTimer(const std::shared_ptr<InGameTimer>& timer) {
    if (!timer)
        return;
    timer->Dispose();
    if (_inPass) {
        timer->_removed = true;  // erased when the pass ends, so the pass's walk stays valid
        return;
    }
    std::erase(_timers, timer);
}

void InGameTimersManager::FixedUpdate() {
    _inPass = true;
    // The destructor ends the pass on every way out, including an exception from a callback;
    // otherwise _inPass would stay true and later removals would never be erased directly.
    struct EndOfPass {
        InGameTimersManager& manager;
        ~EndOfPass() { manager.FinishPass(); }
    } endOfPass{*this};
    // Fixing the count up front leaves timers appended by callbacks for the next pass.
    const size_t count = _timers.size();
    for (size_t i = 0; i < count; ++i) {
        // An index and a copied pointer are used because a callback's AddTimer may reallocate the
        // vector, which would invalidate an iterator or reference.
        std::shared_ptr<InGameTimer> timer = _timers[i];
        if (timer->_removed)
            continue;
        if (timer->Tick())
            _waitingRemoveTimers.push_back(timer);
    }
}

// Also runs when a callback threw: the timers that ran out are dropped either way.
void InGameTimersManager::FinishPass() noexcept {
    _inPass = false;
    for (const auto& timer : _waitingRemoveTimers) {
        timer->Dispose();
        timer->_removed = true;
    }
    _waitingRemoveTimers.clear();
    // Catches a timer whose callback threw: Tick never returned, so it was not queued in
    // _waitingRemoveTimers, but _ended is set.
    for (const auto& timer : _timers) {
        if (timer->_ended && !timer->_removed) {
            timer->Dispose();
            timer->_removed = true;
        }
    }
    std::erase_if(_timers, [](const auto& t) { return t->_removed; });
}

void InGameTimersManager::OnApplicationPause(bool pause) {
    if (pause) {
        if (_pauseTime == platform::DateTime::MinValue())
            _pauseTime = Clock().LocalNow();
        return;
    }
    if (_pauseTime == platform::DateTime::MinValue())
        return;
    // Paused at second 100 and resumed at 130, the length is 30, so a timer due at 105 becomes due
    // at 135 and keeps its 5 seconds.
    double length = Clock().LocalNow().SecondsSince(_pauseTime);
    _pauseTime = platform::DateTime::MinValue();
    for (const auto& timer : _timers) timer->UpdateWithPause(static_cast<float>(length));
}

}  // namespace GameEngine::Gameplay
