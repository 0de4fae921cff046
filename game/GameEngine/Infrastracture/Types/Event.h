// An ordered list of listeners called together, with the snapshot rule every event of the game follows.
#pragma once

#include <memory>
#include <vector>

#include "GameEngine/Infrastracture/Types/Delegate.h"

namespace GameEngine::Infrastracture::Types {

/// Listeners taking `Args`, called in the order they were added.
///
/// Invoke walks the list as it stood when Invoke began: a listener added or removed by another listener
/// during the call takes part from the next Invoke on, and a nested Invoke (a listener that raises the
/// same event) runs completely with the list as it stands then. An exception from a listener stops the
/// call and reaches the caller of Invoke. Main thread only (not synchronised).
template <class... Args>
class Event {
public:
    using Listener = Delegate<void(Args...)>;

    /// Appends `listener`; the same listener may be added several times and is then called once per
    /// entry. An absent listener changes nothing.
    void Add(Listener listener) {
        if (!listener)
            return;
        Writable().push_back(std::move(listener));
    }

    /// Removes the most recently added entry equal to `listener`. False when there is none.
    bool Remove(const Listener& listener) {
        if (!listeners_)
            return false;
        for (size_t i = listeners_->size(); i-- > 0;) {
            if ((*listeners_)[i] == listener) {
                auto& list = Writable();
                list.erase(list.begin() + static_cast<std::ptrdiff_t>(i));
                return true;
            }
        }
        return false;
    }

    bool Contains(const Listener& listener) const {
        if (!listeners_)
            return false;
        for (const auto& l : *listeners_)
            if (l == listener)
                return true;
        return false;
    }

    /// Drops every listener.
    void Clear() {
        if (listeners_)
            listeners_ = std::make_shared<std::vector<Listener>>();
    }

    size_t Count() const { return listeners_ ? listeners_->size() : 0; }

    void Invoke(Args... args) const {
        if (!listeners_ || listeners_->empty())
            return;
        // The snapshot keeps this list alive; changes made meanwhile go to a copy (see Writable).
        std::shared_ptr<const std::vector<Listener>> snapshot = listeners_;
        for (const Listener& listener : *snapshot) listener(args...);
    }

    Event& operator+=(Listener listener) {
        Add(std::move(listener));
        return *this;
    }
    Event& operator-=(const Listener& listener) {
        Remove(listener);
        return *this;
    }

private:
    // Copy on write: while an Invoke holds the list, a change makes a new list for later calls.
    std::vector<Listener>& Writable() {
        if (!listeners_)
            listeners_ = std::make_shared<std::vector<Listener>>();
        else if (listeners_.use_count() > 1)
            listeners_ = std::make_shared<std::vector<Listener>>(*listeners_);
        return *listeners_;
    }

    std::shared_ptr<std::vector<Listener>> listeners_;
};

}  // namespace GameEngine::Infrastracture::Types
