// Checked handles: references to scene objects and components that read as empty once the target is gone.
#pragma once

#include <memory>
#include <stdexcept>
#include <string>
#include <utility>

namespace platform {

/// Thrown when code reaches through an empty handle. The main loop catches it like any other error
/// escaping a hook, so a dangling reference costs one logged error, never a crash.
class MissingObjectError : public std::runtime_error {
public:
    using std::runtime_error::runtime_error;
};

/// The liveness token every destroyable engine object carries. Handles keep a weak reference to it.
class Lifetime {
public:
    Lifetime() : token_(std::make_shared<char>(0)) {}
    Lifetime(const Lifetime&) : Lifetime() {}  // a copy is a new object with a life of its own
    Lifetime& operator=(const Lifetime&) { return *this; }
    /// Ends the life: every handle to the owner reads as empty from now on.
    void End() { token_.reset(); }
    bool Alive() const { return token_ != nullptr; }
    std::weak_ptr<const void> Weak() const { return token_; }

private:
    std::shared_ptr<const void> token_;
};

/// A checked reference to a SceneObject or a Component (any type with `const Lifetime& GetLifetime() const`).
/// Empty after the target is destroyed (at the end of the frame in which destruction was requested).
/// Copying is cheap; comparing compares targets. Use on the main thread only.
template <class T>
class Handle {
public:
    Handle() = default;
    Handle(std::nullptr_t) {}
    Handle(T* target) : ptr_(target) {
        if (target)
            life_ = target->GetLifetime().Weak();
    }
    Handle(T& target) : Handle(&target) {}
    template <class U>
    requires std::is_convertible_v<U*, T*> Handle(const Handle<U>& other)
        : Handle(static_cast<T*>(other.Get())) {}

    /// The target, or nullptr when it is gone or the handle was never set.
    T* Get() const { return life_.expired() ? nullptr : ptr_; }
    /// The target; throws MissingObjectError when it is gone.
    T& operator*() const { return *Checked(); }
    T* operator->() const { return Checked(); }
    explicit operator bool() const { return Get() != nullptr; }
    bool operator==(const Handle& o) const { return Get() == o.Get(); }
    bool operator==(const T* p) const { return Get() == p; }
    bool operator==(std::nullptr_t) const { return Get() == nullptr; }
    void Reset() {
        ptr_ = nullptr;
        life_.reset();
    }

private:
    T* Checked() const {
        T* p = Get();
        if (!p)
            throw MissingObjectError("reference to a destroyed or unset object");
        return p;
    }
    T* ptr_ = nullptr;
    std::weak_ptr<const void> life_;
};

/// `action` wrapped so that it runs only while `owner` (a SceneObject or Component, anything with
/// GetLifetime()) is alive: for delayed calls, queued actions and callbacks that name an object that may
/// be destroyed before they come due. Once the owner is gone the wrapper does nothing, quietly.
template <class Owner, class F>
requires requires(const Owner& o) {
    o.GetLifetime();
}
auto WhileAlive(const Owner& owner, F action) {
    return [life = owner.GetLifetime().Weak(), action = std::move(action)](auto&&... args) mutable {
        if (!life.expired())
            action(std::forward<decltype(args)>(args)...);
    };
}

}  // namespace platform
