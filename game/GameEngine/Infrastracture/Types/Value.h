// Observable values: hold one value, tell listeners when it really changes, optionally filter it first.
#pragma once

#include <fmt/format.h>

#include <memory>
#include <optional>
#include <string>
#include <type_traits>
#include <utility>

#include "GameEngine/Infrastracture/Types/Delegate.h"
#include "GameEngine/Infrastracture/Types/Event.h"
#include "GameEngine/Infrastracture/Types/IValueFilter.h"
#include "GameEngine/Utilities/TypeName.h"
#include "platform/log.h"

namespace GameEngine::Infrastracture::Types {

namespace detail {

template <class T>
struct IsOptional : std::false_type {};
template <class U>
struct IsOptional<std::optional<U>> : std::true_type {};

/// Types whose values may be absent: pointers, std::optional, and smart or checked references
/// (anything that compares with nullptr).
template <class T>
inline constexpr bool IsNullable = IsOptional<T>::value || requires(const T& t) {
    { t == nullptr } -> std::convertible_to<bool>;
};

template <class T>
bool IsAbsent(const T& value) {
    if constexpr (IsOptional<T>::value)
        return !value.has_value();
    else if constexpr (IsNullable<T>)
        return value == nullptr;
    else
        return false;
}

/// Text form of a value (see Value::ToString). Enumerations name themselves through an unqualified
/// `ToString(e)` found next to the enumeration; without one they print their number.
template <class T>
std::string ValueText(const T& value) {
    if constexpr (std::is_same_v<T, bool>) {
        return value ? "True" : "False";
    } else if constexpr (std::is_enum_v<T>) {
        if constexpr (requires { ToString(value); })
            return std::string(ToString(value));
        else
            return std::to_string(static_cast<long long>(value));
    } else if constexpr (std::is_arithmetic_v<T>) {
        return fmt::format("{}", value);
    } else if constexpr (std::is_convertible_v<const T&, std::string_view>) {
        return std::string(std::string_view(value));
    } else if constexpr (IsOptional<T>::value) {
        return value ? ValueText(*value) : std::string();
    } else if constexpr (IsNullable<T>) {
        if (value == nullptr)
            return std::string();
        using Target = std::remove_cvref_t<decltype(*value)>;
        if constexpr (requires { (*value).ToString(); })
            return std::string((*value).ToString());
        else
            return Utilities::FullTypeName<Target>();
    } else if constexpr (requires { value.ToString(); }) {
        return std::string(value.ToString());
    } else {
        return Utilities::FullTypeName<T>();
    }
}

}  // namespace detail

/// An observable value of type T.
///
/// Listeners come in two lists: without argument, and taking the new value. On every effective change
/// (see Set) every listener without argument runs, in the order of addition, and then every listener
/// taking the value, whatever order they were added in. Listeners are identified as Delegates are: a
/// listener built again from the same object and member function removes the entry.
///
/// Notification walks both lists as they stood when it began; listeners added or removed meanwhile take
/// part from the next change. A listener that sets the same value starts a nested change that runs to
/// the end, with its own notification, before the remaining listeners of the outer change run; those
/// still receive the outer new value. A listener that throws stops the notification; the value stays
/// changed and the exception reaches the caller of Set.
///
/// The filter is shared, not owned exclusively. Not copyable: listeners belong to this very object.
/// Main thread only.
template <class T>
class Value {
public:
    using Callback = Delegate<void()>;
    using ValueCallback = Delegate<void(T)>;
    using Filter = IValueFilter<T>;

    /// The initial value is stored as given (not filtered); it is also the value ResetValue returns to
    /// and the first PrevValue.
    explicit Value(T initialValue = T{}, std::shared_ptr<Filter> filter = nullptr)
        : _defaultValue(initialValue),
          _filter(std::move(filter)),
          _value(initialValue),
          _prevValue(std::move(initialValue)) {}
    virtual ~Value() = default;
    Value(const Value&) = delete;
    Value& operator=(const Value&) = delete;

    const T& Get() const { return _value; }
    /// The value held before the last effective change; the initial value until the first one.
    const T& PrevValue() const { return _prevValue; }

    /// 1. For a type whose values may be absent: if `newValue` and the current value are both absent,
    ///    nothing happens. 2. The filter, when present, replaces `newValue`. 3. If the current value is
    ///    present and equals `newValue`, nothing happens (no listener, PrevValue kept). 4. PrevValue
    ///    takes the current value and the current value becomes `newValue`. 5. Unless `silent`, the
    ///    listeners run (see the class comment).
    void Set(T newValue, bool silent = false) {
        if constexpr (detail::IsNullable<T>) {
            if (detail::IsAbsent(newValue) && detail::IsAbsent(_value))
                return;
        }
        if (_filter)
            newValue = _filter->CheckValue(std::move(newValue));
        if (!detail::IsAbsent(_value) && _value == newValue)
            return;
        _prevValue = std::move(_value);
        _value = newValue;
        if (silent)
            return;
        _onValueChanged.Invoke();
        _onValueChangedWithValue.Invoke(newValue);
    }

    /// Set(the initial value), not silent.
    void ResetValue() { Set(_defaultValue); }

    /// Appends a listener; an absent callback changes nothing.
    void AddListener(Callback callback) { _onValueChanged.Add(std::move(callback)); }
    void AddListener(ValueCallback callback) { _onValueChangedWithValue.Add(std::move(callback)); }
    /// `AddListener(this, &Foo::OnChanged)`: a member without argument or taking the value.
    template <class C, class M>
    requires std::is_member_function_pointer_v<M>
    void AddListener(C* object, M method) { AddListener(ListenerFor(object, method)); }

    /// Removes the most recently added entry equal to `callback`; one that was never added changes
    /// nothing. An absent callback only writes "[Value::RemoveListener] try remove null callback".
    void RemoveListener(const Callback& callback) {
        if (!callback)
            return LogNullRemoval();
        _onValueChanged.Remove(callback);
    }
    void RemoveListener(const ValueCallback& callback) {
        if (!callback)
            return LogNullRemoval();
        _onValueChangedWithValue.Remove(callback);
    }
    template <class C, class M>
    requires std::is_member_function_pointer_v<M>
    void RemoveListener(C* object, M method) { RemoveListener(ListenerFor(object, method)); }

    /// Listener counts, for diagnostics and tests.
    size_t ListenerCount() const { return _onValueChanged.Count() + _onValueChangedWithValue.Count(); }

    /// "True"/"False" for booleans, decimal digits for integers, the enumerator's name for enumerations
    /// ("Idle"), the text itself for text, and the object's own ToString() for references (its full
    /// type name when it has none). Empty for an absent value.
    std::string ToString() const { return detail::ValueText(_value); }

private:
    template <class C, class M>
    static auto ListenerFor(C* object, M method) {
        if constexpr (std::is_invocable_v<M, C*>)
            return Callback(object, method);
        else
            return ValueCallback(object, method);
    }
    static void LogNullRemoval() { platform::log::Info("[Value::RemoveListener] try remove null callback"); }

    Event<> _onValueChanged;
    Event<T> _onValueChangedWithValue;
    const T _defaultValue;
    std::shared_ptr<Filter> _filter;
    T _value;
    T _prevValue;
};

}  // namespace GameEngine::Infrastracture::Types
