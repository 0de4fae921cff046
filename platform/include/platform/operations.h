// The operation registry: member functions of component types that templates may call by name from an
// event (a BoundEvent field). It stands next to the field registry and is filled the same way:
//
//     HOLDRACE_OPERATIONS(UIElement) {
//         r.Operation("Show", &UIElement::Show);
//         r.Operation("Hide", &UIElement::Hide);
//     }
//     HOLDRACE_OPERATIONS(ChangeNicknameUIElement) {
//         r.Operation("ChangeNickName", &ChangeNicknameUIElement::ChangeNickName);  // takes the text
//     }
//
// An operation takes nothing, a std::string (by value or const reference), a float or a bool, and
// returns nothing. One registered on a type serves every type derived from it, so "Hide" registered on
// UIElement is bound on any window. Registration only fills tables; lookups happen while templates load.
#pragma once

#include <memory>
#include <string>
#include <string_view>
#include <type_traits>
#include <typeindex>
#include <typeinfo>
#include <vector>

#include "platform/bound_event.h"
#include "platform/registry.h"

namespace platform {

namespace operations {
/// The operation `name` of components of `type`: the one registered on `type` itself, else the first
/// registered (in registration order) on a type it derives from. nullptr when there is none.
const Operation* Find(const RecordType& type, std::string_view name);
/// Names of every operation components of `type` have, sorted, for messages.
std::vector<std::string> NamesOf(const RecordType& type);
/// Registration mistakes (an operation name registered twice on one type): returned once, then cleared.
std::vector<std::string> TakeProblems();
namespace detail {
void Add(std::unique_ptr<Operation> operation);
}
}  // namespace operations

/// The `r` of a HOLDRACE_OPERATIONS body.
template <class T>
class OperationRegistrar {
public:
    template <class C>
    requires std::is_base_of_v<C, T> OperationRegistrar& Operation(std::string name, void (C::*fn)()) {
        return Add(std::move(name), ArgumentKind::None, [fn](T& t, const CallArgument&) { (t.*fn)(); });
    }
    template <class C>
    requires std::is_base_of_v<C, T> OperationRegistrar& Operation(std::string name,
                                                                   void (C::*fn)(std::string)) {
        return Add(std::move(name), ArgumentKind::Text,
                   [fn](T& t, const CallArgument& a) { (t.*fn)(a.text); });
    }
    template <class C>
    requires std::is_base_of_v<C, T> OperationRegistrar& Operation(std::string name,
                                                                   void (C::*fn)(const std::string&)) {
        return Add(std::move(name), ArgumentKind::Text,
                   [fn](T& t, const CallArgument& a) { (t.*fn)(a.text); });
    }
    template <class C>
    requires std::is_base_of_v<C, T> OperationRegistrar& Operation(std::string name, void (C::*fn)(float)) {
        return Add(std::move(name), ArgumentKind::Number,
                   [fn](T& t, const CallArgument& a) { (t.*fn)(a.number); });
    }
    template <class C>
    requires std::is_base_of_v<C, T> OperationRegistrar& Operation(std::string name, void (C::*fn)(bool)) {
        return Add(std::move(name), ArgumentKind::Flag,
                   [fn](T& t, const CallArgument& a) { (t.*fn)(a.flag); });
    }

private:
    template <class F>
    OperationRegistrar& Add(std::string name, ArgumentKind kind, F call) {
        operations::detail::Add(std::make_unique<platform::Operation>(
            std::move(name), kind, std::type_index(typeid(T)),
            [](const RecordType& type) { return type.DerivesFrom<T>(); },
            [call](Component& c, const CallArgument& a) {
                if (T* t = dynamic_cast<T*>(&c))
                    call(*t, a);
            }));
        return *this;
    }
};

namespace operations::detail {
template <class T>
bool Register(void (*describe)(OperationRegistrar<T>&)) {
    static_assert(std::is_base_of_v<Component, T>, "operations belong to component types");
    OperationRegistrar<T> r;
    describe(r);
    return true;
}
}  // namespace operations::detail

}  // namespace platform

/// Registers operations of a component type; the braces that follow call r.Operation(name, &Type::Fn).
#define HOLDRACE_OPERATIONS(Type) HOLDRACE_OPERATIONS_DECLARE_(Type, __COUNTER__)
#define HOLDRACE_OPERATIONS_DECLARE_(Type, id)                                                            \
    static void HOLDRACE_REGISTRY_CAT(holdraceOperations_, id)(::platform::OperationRegistrar<Type> & r); \
    [[maybe_unused]] static const bool HOLDRACE_REGISTRY_CAT(holdraceOperationsRegistered_, id) =         \
        ::platform::operations::detail::Register<Type>(&HOLDRACE_REGISTRY_CAT(holdraceOperations_, id));  \
    static void HOLDRACE_REGISTRY_CAT(holdraceOperations_,                                                \
                                      id)([[maybe_unused]] ::platform::OperationRegistrar<Type> & r)
