// Comparable callbacks: a listener built again from the same object and member function is equal to
// the first one, so it can be removed without keeping a handle.
#pragma once

#include <cstddef>
#include <cstring>
#include <functional>
#include <memory>
#include <string>
#include <type_traits>
#include <utility>

#include "GameEngine/Utilities/TypeName.h"

namespace GameEngine::Infrastracture::Types {

namespace detail {

/// The class a member-function pointer type belongs to (cv, ref and noexcept qualifiers removed).
template <class M>
struct MemberClass;
template <class R, class C, class... A>
struct MemberClass<R (C::*)(A...)> {
    using type = C;
};
template <class R, class C, class... A>
struct MemberClass<R (C::*)(A...) const> {
    using type = const C;
};
template <class R, class C, class... A>
struct MemberClass<R (C::*)(A...) noexcept> {
    using type = C;
};
template <class R, class C, class... A>
struct MemberClass<R (C::*)(A...) const noexcept> {
    using type = const C;
};

/// The delegate type that fits a member function: `void (Foo::*)(int)` → void(int).
template <class M>
struct MemberSignature;
template <class R, class C, class... A>
struct MemberSignature<R (C::*)(A...)> {
    using type = R(A...);
};
template <class R, class C, class... A>
struct MemberSignature<R (C::*)(A...) const> {
    using type = R(A...);
};
template <class R, class C, class... A>
struct MemberSignature<R (C::*)(A...) noexcept> {
    using type = R(A...);
};
template <class R, class C, class... A>
struct MemberSignature<R (C::*)(A...) const noexcept> {
    using type = R(A...);
};

template <class T>
struct IsStdFunction : std::false_type {};
template <class S>
struct IsStdFunction<std::function<S>> : std::true_type {};

}  // namespace detail

template <class Signature>
class Delegate;

/// A callable with identity.
///
/// Three kinds, each with its own equality:
/// - object + member function (`MakeDelegate(this, &Foo::OnValue)`,
/// `Delegate<void(int)>::Bind<&Foo::OnValue>(this)`):
///   equal to every delegate of the same object and the same member function. A virtual member calls the
///   most-derived override. The object is not owned: remove the delegate before the object goes.
/// - free function: equal to every delegate of the same function.
/// - any other callable (a lambda, a functor): copied once into the delegate; copies of that delegate
///   share it and are equal to each other, a delegate built from another callable never is.
/// An empty delegate (default, nullptr, or an empty std::function) is "absent": false in a boolean test,
/// equal only to other empty delegates; calling it throws std::bad_function_call.
/// Copying and calling are safe from any thread; the bound object decides where calling it is valid.
template <class R, class... Args>
class Delegate<R(Args...)> {
public:
    Delegate() = default;
    Delegate(std::nullptr_t) {}

    template <class C, class M>
    requires std::is_member_function_pointer_v<M> &&
        std::is_convertible_v<C*, typename detail::MemberClass<M>::type*>&&
            std::is_invocable_r_v<R, M, typename detail::MemberClass<M>::type*, Args...>
            Delegate(C* object, M method) {
        using Target = typename detail::MemberClass<M>::type;
        static_assert(sizeof(M) <= sizeof(bits_), "member-function pointer larger than expected");
        if (!object || !method)
            return;
        // Stored as the class that declares the member, so that `this` seen through a base or a derived
        // class gives the same delegate.
        Target* target = object;
        object_ = const_cast<std::remove_const_t<Target>*>(target);
        std::memcpy(bits_, &method, sizeof(M));
        invoke_ = &InvokeMember<Target, M>;
        targetName_ = &Utilities::FullTypeName<std::remove_const_t<Target>>;
    }

    Delegate(R (*function)(Args...)) {
        if (!function)
            return;
        std::memcpy(bits_, &function, sizeof(function));
        invoke_ = &InvokeFunction;
    }

    template <class F>
    requires(!std::is_same_v<std::decay_t<F>, Delegate> && !std::is_pointer_v<std::decay_t<F>> &&
             !std::is_member_function_pointer_v<std::decay_t<F>> &&
             !std::is_null_pointer_v<std::decay_t<F>> && std::is_invocable_r_v<R, std::decay_t<F>&, Args...>)
        Delegate(F&& callable) {
        using Stored = std::decay_t<F>;
        if constexpr (detail::IsStdFunction<Stored>::value) {
            if (!callable)
                return;
        }
        auto stored = std::make_shared<Stored>(std::forward<F>(callable));
        object_ = stored.get();
        callable_ = std::move(stored);
        invoke_ = &InvokeCallable<Stored>;
    }

    /// `Delegate<void(int)>::Bind<&Foo::OnValue>(foo)`: the member given at compile time.
    template <auto Method, class C>
    static Delegate Bind(C* object) {
        return Delegate(object, Method);
    }

    R operator()(Args... args) const {
        if (!invoke_)
            throw std::bad_function_call();
        return invoke_(*this, std::forward<Args>(args)...);
    }

    explicit operator bool() const { return invoke_ != nullptr; }

    friend bool operator==(const Delegate& a, const Delegate& b) {
        return a.invoke_ == b.invoke_ && a.object_ == b.object_ && a.callable_ == b.callable_ &&
               std::memcmp(a.bits_, b.bits_, sizeof(a.bits_)) == 0;
    }

    /// Full name of the class whose member this delegate calls ("GameEngine.Gameplay.BaseGameManager");
    /// empty for free functions, callables and empty delegates.
    std::string TargetTypeName() const { return targetName_ ? targetName_() : std::string(); }

private:
    using Invoker = R (*)(const Delegate&, Args&&...);

    template <class Target, class M>
    static R InvokeMember(const Delegate& self, Args&&... args) {
        M method;
        std::memcpy(&method, self.bits_, sizeof(M));
        return std::invoke(method, static_cast<Target*>(self.object_), std::forward<Args>(args)...);
    }
    static R InvokeFunction(const Delegate& self, Args&&... args) {
        R (*function)(Args...);
        std::memcpy(&function, self.bits_, sizeof(function));
        return function(std::forward<Args>(args)...);
    }
    template <class Stored>
    static R InvokeCallable(const Delegate& self, Args&&... args) {
        return std::invoke(*static_cast<Stored*>(self.object_), std::forward<Args>(args)...);
    }

    Invoker invoke_ = nullptr;
    void* object_ = nullptr;
    // The member-function or function pointer, byte for byte (two words on this ABI).
    alignas(std::max_align_t) unsigned char bits_[2 * sizeof(void*)] = {};
    std::shared_ptr<void> callable_;
    const std::string& (*targetName_)() = nullptr;
};

/// The delegate of `object`'s member `method`, with the member's own signature.
template <class C, class M>
requires std::is_member_function_pointer_v<M>
auto MakeDelegate(C* object, M method) {
    return Delegate<typename detail::MemberSignature<M>::type>(object, method);
}

}  // namespace GameEngine::Infrastracture::Types
