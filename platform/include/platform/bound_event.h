// Events that templates bind to operations of components (a button's press, the end of an edit), and
// the operations themselves. Operations are registered by name on the TypeRegistry (registry.h); a template
// lists the calls of an event field as {"ref", "component", "operation"} entries (docs/templates.md). Main
// thread only.
#pragma once

#include <cstdint>
#include <exception>
#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <string_view>
#include <type_traits>
#include <typeindex>
#include <utility>
#include <vector>

#include "platform/handle.h"
#include "platform/scene.h"

namespace platform {

class RecordType;

/// What an operation takes, and what an event passes: nothing, a text, a number or a flag.
enum class ArgumentKind : uint8_t { None, Text, Number, Flag };

/// "nothing", "a text", "a number", "a flag": for messages.
std::string_view ArgumentKindName(ArgumentKind kind);

/// The value a call receives: the event's own value or a fixed argument written in the template.
struct CallArgument {
    ArgumentKind kind = ArgumentKind::None;
    std::string text;
    float number = 0;
    bool flag = false;

    static CallArgument Of(std::string s) { return {ArgumentKind::Text, std::move(s), 0, false}; }
    static CallArgument Of(float n) { return {ArgumentKind::Number, {}, n, false}; }
    static CallArgument Of(bool b) { return {ArgumentKind::Flag, {}, 0, b}; }
};

/// One registered operation: a name, what it takes, and how to call it on a component.
class Operation {
public:
    using Call = std::function<void(Component&, const CallArgument&)>;
    Operation(std::string name, ArgumentKind argument, std::type_index owner,
              bool (*serves)(const RecordType&), Call call)
        : name_(std::move(name)),
          argument_(argument),
          owner_(owner),
          serves_(serves),
          call_(std::move(call)) {}

    const std::string& Name() const { return name_; }
    ArgumentKind Argument() const { return argument_; }
    /// The C++ type it was registered on.
    std::type_index Owner() const { return owner_; }
    /// True when components of `type` have this operation (their type is the owner or derives from it).
    bool Serves(const RecordType& type) const { return serves_(type); }
    /// Calls it on `target` with `argument`; does nothing when `target` is not of the owner type.
    void Invoke(Component& target, const CallArgument& argument) const { call_(target, argument); }

private:
    std::string name_;
    ArgumentKind argument_;
    std::type_index owner_;
    bool (*serves_)(const RecordType&);
    Call call_;
};

/// One call bound in a template: an operation on a component of the same copy, with the argument
/// written in the template or, without one, the event's own value.
struct BoundCall {
    Handle<Component> target;
    const Operation* operation = nullptr;
    std::optional<CallArgument> fixed;
};

namespace detail {
/// Runs `calls` in order with `value`: a call whose target is gone is skipped quietly, one that throws
/// is logged (naming the operation and the object) and the next one runs.
void RunBoundCalls(const std::vector<BoundCall>& calls, const CallArgument& value);
void ReportListenerFailure(const char* what);

template <class A>
struct ListenerOf {
    using type = std::function<void(const A&)>;
};
template <>
struct ListenerOf<void> {
    using type = std::function<void()>;
};
}  // namespace detail

/// An event with calls bound in a template and listeners added at run time. `Arg` is what the event
/// passes: void, std::string, float or bool.
///
/// Invoke runs the bound calls first, in template order, then the run-time listeners in the order they
/// were added, synchronously, on the caller's thread (the main thread). A listener may add or remove
/// listeners: removed ones do not run, added ones run from the next Invoke. An exception escaping a call
/// or a listener is logged and the rest still run.
template <class Arg = void>
class BoundEvent {
    static_assert(std::is_void_v<Arg> || std::is_same_v<Arg, std::string> || std::is_same_v<Arg, float> ||
                      std::is_same_v<Arg, bool>,
                  "a BoundEvent passes nothing, a std::string, a float or a bool");

public:
    using Listener = typename detail::ListenerOf<Arg>::type;
    using ListenerId = uint64_t;

    /// What the event passes, for template checks.
    static constexpr ArgumentKind Kind = std::is_void_v<Arg>                ? ArgumentKind::None
                                         : std::is_same_v<Arg, std::string> ? ArgumentKind::Text
                                         : std::is_same_v<Arg, float>       ? ArgumentKind::Number
                                                                            : ArgumentKind::Flag;

    /// Calls bound by the template, set when the copy is built.
    std::vector<BoundCall> bound;

    /// Adds a run-time listener; the id removes it again.
    ListenerId AddListener(Listener listener) {
        listeners_.push_back({++lastId_, std::make_shared<Listener>(std::move(listener))});
        return lastId_;
    }
    /// False when no listener has that id.
    bool RemoveListener(ListenerId id) {
        for (Entry& l : listeners_)
            if (l.id == id && l.fn) {
                l.fn = nullptr;
                dirty_ = true;
                Compact();
                return true;
            }
        return false;
    }
    /// Removes every run-time listener; the calls bound in the template stay.
    void RemoveAllListeners() {
        for (Entry& l : listeners_) l.fn = nullptr;
        dirty_ = true;
        Compact();
    }
    /// Run-time listeners, not counting bound calls.
    size_t ListenerCount() const {
        size_t n = 0;
        for (const Entry& l : listeners_)
            if (l.fn)
                ++n;
        return n;
    }

    /// Runs the event (events that pass nothing).
    void Invoke() requires std::is_void_v<Arg> {
        Run(CallArgument{}, [](const Listener& fn) { fn(); });
    }
    /// Runs the event with its value.
    template <class V = Arg>
    requires(!std::is_void_v<V>) void Invoke(const V& value) {
        Run(CallArgument::Of(value), [&value](const Listener& fn) { fn(value); });
    }

private:
    struct Entry {
        ListenerId id;
        std::shared_ptr<Listener> fn;
    };
    template <class Call>
    void Run(const CallArgument& argument, Call&& call) {
        if (!bound.empty())
            detail::RunBoundCalls(bound, argument);
        ++depth_;
        const size_t count = listeners_.size();  // listeners added during the walk run from the next Invoke
        for (size_t i = 0; i < count && i < listeners_.size(); ++i) {
            // held by a copy of its own: a listener that adds listeners may move the list under it
            std::shared_ptr<Listener> fn = listeners_[i].fn;
            if (!fn)
                continue;
            try {
                call(*fn);
            } catch (const std::exception& e) {
                detail::ReportListenerFailure(e.what());
            } catch (...) {
                detail::ReportListenerFailure("unknown exception");
            }
        }
        --depth_;
        Compact();
    }
    void Compact() {
        if (depth_ > 0 || !dirty_)
            return;
        std::erase_if(listeners_, [](const Entry& e) { return !e.fn; });
        dirty_ = false;
    }
    std::vector<Entry> listeners_;
    ListenerId lastId_ = 0;
    int depth_ = 0;
    bool dirty_ = false;
};

template <class T>
struct IsBoundEvent : std::false_type {};
template <class A>
struct IsBoundEvent<BoundEvent<A>> : std::true_type {};

}  // namespace platform
