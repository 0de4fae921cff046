// The type registry: every type that content may name declares its template name and its fields once.
//
//     // each layer's RegisterTypes, called by the app (or a test) before the engine is created
//     void RegisterTypes(platform::TypeRegistry& types) {
//         types.RegisterComponent<Level>("Level")
//             .Field("enemyCount", &Level::enemyCount)
//             .Field("spawnPoints", &Level::spawnPoints);
//         types.RegisterComponent<PlayerControl>("PlayerControl")
//             .Base<BaseAgentControl>()  // every field BaseAgentControl registered
//             .Field("boost", &PlayerControl::boost);
//         types.RegisterRecord<ShopElementData>("ShopElementData").Field("id", &ShopElementData::id);
//         types.RegisterEnum<UltimateAbilityState>("UltimateAbilityState")
//             .Value("Filling", UltimateAbilityState::Filling);
//         types.RegisterComponent<UIElement>("UIElement")
//             .Operation("Show", &UIElement::Show)  // templates may call it from an event
//             .Operation("Hide", &UIElement::Hide);
//     }
//
// Components derive from Component and are default-constructible (abstract ones may register fields
// for their derived types but cannot be named in a template). Records are plain default-constructible
// types: nested values of a field, or data assets loaded from their own resource file.
//
// Field member types: bool, integers, float, double, std::string, enums (integer or declared name),
// Vector3 [x,y,z], Vector2 [x,y], Quaternion (Euler degrees [x,y,z]), Color ([r,g,b(,a)] in 0…1 or
// "#RRGGBB(AA)"), std::vector of any of these, registered records (a JSON object of their fields),
// BoundEvent<A> (calls of registered operations, see below), references to
// objects of the same template ({"ref": "Spawns/Player"}) as SceneObject*, Transform*,
// Handle<SceneObject>, or T* / Handle<T> for a component type T ({"ref": path, "component": "Name"}
// picks a component by registered type; otherwise the first component that is a T), and references to
// other resources ({"asset": "Prefabs/Cars/Car2"}) as TemplateRef or std::shared_ptr<T> for a
// registered record type T.
//
// Operations are member functions of component types that templates may call by name from an event (a
// BoundEvent field). An operation takes nothing, a std::string (by value or const reference), a float or
// a bool, and returns nothing. One registered on a type serves every type derived from it, so "Hide"
// registered on UIElement is bound on any window.
//
// A registry is filled once, on the main thread, before anything loads through it, and only read
// afterwards. The engine's settings hand it to the engine, which shares it with its resource store and
// every template loaded there.
#pragma once

#include <nlohmann/json.hpp>

#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <string_view>
#include <type_traits>
#include <typeindex>
#include <typeinfo>
#include <utility>
#include <vector>

#include "platform/bound_event.h"
#include "platform/scene.h"

namespace platform {

class TypeRegistry;
class LoadContext;   // what reading a value may ask; platform/detail/field_reader.h
class ApplyContext;  // what writing a read value needs; platform/detail/field_reader.h

/// A value read and checked at load time, written into a member at instantiation.
template <class T>
using Applier = std::function<void(T&, const ApplyContext&)>;
/// An Applier on a registered type, addressed through a pointer to the most derived registered type.
using ErasedApplier = std::function<void(void*, const ApplyContext&)>;

template <class T>
class TypeRegistrar;
namespace detail {
struct RecordTypeAccess;
namespace fields {
/// Reads `v` for a member of type T (platform/detail/field_reader.h).
template <class T>
std::optional<Applier<T>> Read(const nlohmann::json& v, const std::string& path, LoadContext& ctx);
}  // namespace fields
}  // namespace detail

/// A registered component or record type: its template name and its fields.
class RecordType {
public:
    RecordType(const RecordType&) = delete;
    RecordType& operator=(const RecordType&) = delete;

    const std::string& Name() const { return name_; }
    std::type_index CppType() const { return cppType_; }
    bool IsComponent() const { return isComponent_; }
    bool IsAbstract() const { return isAbstract_; }

    /// Reads one field value (the member named `field`, own or inherited through Base<>()).
    /// nullopt after reporting an error; an unknown field is reported as such. Load time only.
    std::optional<ErasedApplier> ReadField(std::string_view field, const nlohmann::json& value,
                                           const std::string& jsonPath, LoadContext& ctx) const;
    /// Reads every member of `object` except `skipKeys` as fields; bad entries are reported and left out.
    std::vector<ErasedApplier> ReadFields(const nlohmann::json& object, const std::string& jsonPath,
                                          LoadContext& ctx,
                                          const std::vector<std::string_view>& skipKeys = {}) const;
    /// Names of the fields, own first, then inherited ones.
    std::vector<std::string> FieldNames() const;

    /// A new default instance (components only, not abstract); nullptr otherwise.
    std::unique_ptr<Component> CreateComponent() const {
        return createComponent_ ? createComponent_() : nullptr;
    }
    /// A new default instance of a record type, addressed as its own type; nullptr otherwise.
    std::shared_ptr<void> CreateRecord() const { return createRecord_ ? createRecord_() : nullptr; }
    /// `component` as a pointer to this type, for ErasedApplier; nullptr when it is not one.
    void* Address(Component& component) const {
        return addressComponent_ ? addressComponent_(&component) : nullptr;
    }

    /// True when this type is T or derives from it (T need not be registered).
    template <class T>
    bool DerivesFrom() const {
        // A thrown D* is caught by a T* handler exactly when D converts to T (same or public base), so
        // the relation is checked without an instance. Load time only.
        try {
            throwPointer_(nullptr);
        } catch (std::remove_cv_t<T>*) {
            return true;
        } catch (...) {
        }
        return false;
    }
    /// True when this type is `base` or derives from it.
    bool DerivesFrom(const RecordType& base) const { return base.catchPointer_(throwPointer_); }
    /// `self` (pointing to this type) as a T*, adjusted for base offsets; nullptr when not a T.
    template <class T>
    T* Cast(void* self) const {
        try {
            throwPointer_(self);
        } catch (std::remove_cv_t<T>* t) {
            return t;
        } catch (...) {
        }
        return nullptr;
    }

private:
    template <class T>
    friend class TypeRegistrar;
    friend struct detail::RecordTypeAccess;
    friend class TypeRegistry;

    struct FieldEntry {
        std::string name;
        std::function<std::optional<ErasedApplier>(const nlohmann::json&, const std::string&, LoadContext&)>
            read;
    };
    struct BaseEntry {
        std::type_index type;
        void* (*toBase)(void*);
    };

    RecordType(std::string name, std::type_index cppType) : name_(std::move(name)), cppType_(cppType) {}
    const FieldEntry* FindOwn(std::string_view field) const;

    std::string name_;
    std::type_index cppType_;
    const TypeRegistry* registry_ = nullptr;  // where bases are looked up; set when it is added
    bool isComponent_ = false;
    bool isAbstract_ = false;
    std::vector<FieldEntry> fields_;
    std::vector<BaseEntry> bases_;
    std::unique_ptr<Component> (*createComponent_)() = nullptr;
    std::shared_ptr<void> (*createRecord_)() = nullptr;
    void* (*addressComponent_)(Component*) = nullptr;
    void (*throwPointer_)(void*) = nullptr;
    bool (*catchPointer_)(void (*)(void*)) =
        nullptr;  // true when the thrower's pointer converts to this type
};

/// Declares the fields of a type being registered; RegisterComponent / RegisterRecord return one.
template <class T>
class TypeRegistrar {
public:
    TypeRegistrar(RecordType& type, TypeRegistry& registry) : type_(type), registry_(registry) {}

    /// Declares the template field `name` for `member` (declared on T or on one of its bases).
    template <class M, class C>
    requires std::is_base_of_v<C, T> TypeRegistrar& Field(std::string name, M C::*member) {
        type_.fields_.push_back({std::move(name),
                                 [member](const nlohmann::json& v, const std::string& path,
                                          LoadContext& ctx) -> std::optional<ErasedApplier> {
                                     auto apply = detail::fields::Read<M>(v, path, ctx);
                                     if (!apply)
                                         return std::nullopt;
                                     return [member, apply = std::move(*apply)](void* self,
                                                                                const ApplyContext& ac) {
                                         apply(static_cast<T*>(self)->*member, ac);
                                     };
                                 }});
        return *this;
    }
    /// Inherits every field registered for the base type B (looked up in the same registry when a
    /// template is read, so B may be registered before or after T).
    template <class B>
    requires std::is_base_of_v<B, T> TypeRegistrar& Base() {
        type_.bases_.push_back({std::type_index(typeid(B)),
                                [](void* self) -> void* { return static_cast<B*>(static_cast<T*>(self)); }});
        return *this;
    }

    /// Declares the operation `name`, which templates may call from an event, for `fn` (declared on T
    /// or one of its bases). An operation name registered twice on one type is a registration mistake.
    template <class C>
    requires std::is_base_of_v<C, T> TypeRegistrar& Operation(std::string name, void (C::*fn)()) {
        return AddOperation(std::move(name), ArgumentKind::None,
                            [fn](T& t, const CallArgument&) { (t.*fn)(); });
    }
    template <class C>
    requires std::is_base_of_v<C, T> TypeRegistrar& Operation(std::string name, void (C::*fn)(std::string)) {
        return AddOperation(std::move(name), ArgumentKind::Text,
                            [fn](T& t, const CallArgument& a) { (t.*fn)(a.text); });
    }
    template <class C>
    requires std::is_base_of_v<C, T> TypeRegistrar& Operation(std::string name,
                                                              void (C::*fn)(const std::string&)) {
        return AddOperation(std::move(name), ArgumentKind::Text,
                            [fn](T& t, const CallArgument& a) { (t.*fn)(a.text); });
    }
    template <class C>
    requires std::is_base_of_v<C, T> TypeRegistrar& Operation(std::string name, void (C::*fn)(float)) {
        return AddOperation(std::move(name), ArgumentKind::Number,
                            [fn](T& t, const CallArgument& a) { (t.*fn)(a.number); });
    }
    template <class C>
    requires std::is_base_of_v<C, T> TypeRegistrar& Operation(std::string name, void (C::*fn)(bool)) {
        return AddOperation(std::move(name), ArgumentKind::Flag,
                            [fn](T& t, const CallArgument& a) { (t.*fn)(a.flag); });
    }

private:
    template <class F>
    TypeRegistrar& AddOperation(std::string name, ArgumentKind kind, F call);

    RecordType& type_;
    TypeRegistry& registry_;
};

/// Declares the template names of an enum's values; RegisterEnum returns one.
template <class E>
class EnumRegistrar {
public:
    explicit EnumRegistrar(std::vector<std::pair<std::string, long long>>& values) : values_(values) {}

    /// Declares `name` as the template spelling of `value`.
    EnumRegistrar& Value(std::string name, E value) {
        values_.emplace_back(std::move(name), static_cast<long long>(value));
        return *this;
    }

private:
    std::vector<std::pair<std::string, long long>>& values_;
};

/// The component, record and enum types content may name, by template name and by C++ type. Filled by
/// each layer's RegisterTypes before anything loads through it, then only read (main thread).
class TypeRegistry {
public:
    TypeRegistry();
    ~TypeRegistry();
    TypeRegistry(const TypeRegistry&) = delete;
    TypeRegistry& operator=(const TypeRegistry&) = delete;

    /// Registers the component type T under its template name; its fields follow on the result.
    /// A name or C++ type registered before is a registration mistake (see Problems()): the first
    /// registration stays and the fields declared on this one go nowhere.
    template <class T>
    TypeRegistrar<T> RegisterComponent(std::string name) {
        static_assert(std::is_base_of_v<Component, T>, "RegisterComponent needs a Component type");
        return AddType<T>(std::move(name));
    }
    /// Registers a plain record type (nested field values, data assets) under its template name.
    template <class T>
    TypeRegistrar<T> RegisterRecord(std::string name) {
        static_assert(!std::is_base_of_v<Component, T>, "components use RegisterComponent");
        return AddType<T>(std::move(name));
    }
    /// Registers an enum under its template name; its value names follow on the result.
    template <class E>
    EnumRegistrar<E> RegisterEnum(std::string name) {
        static_assert(std::is_enum_v<E>, "RegisterEnum needs an enum type");
        return EnumRegistrar<E>(AddEnum(std::type_index(typeid(E)), std::move(name)));
    }

    /// The registered type with this template name; nullptr when none.
    const RecordType* Find(std::string_view name) const;
    /// The registered type of this C++ type; nullptr when it is not registered.
    const RecordType* Find(std::type_index type) const;
    template <class T>
    const RecordType* Find() const {
        return Find(std::type_index(typeid(T)));
    }
    /// The template name of a registered C++ type or enum; empty when it is not registered.
    std::string_view NameOf(std::type_index type) const;
    /// Every registered type, sorted by name.
    std::vector<const RecordType*> All() const;
    /// Declared names of an enum type; empty when it has none.
    const std::vector<std::pair<std::string, long long>>& EnumNames(std::type_index type) const;

    /// The operation `name` of components of `type`: the one registered on `type` itself, else the
    /// first registered (in registration order) on a type it derives from. nullptr when there is none.
    const platform::Operation* FindOperation(const RecordType& type, std::string_view name) const;
    /// Names of every operation components of `type` have, sorted, for messages.
    std::vector<std::string> OperationNames(const RecordType& type) const;

    /// Registration mistakes (a template name or C++ type registered twice, an operation name registered
    /// twice on one type; the first registration stays), in the order they were made. Every resource
    /// store logs them when it is created.
    const std::vector<std::string>& Problems() const;

private:
    template <class T>
    friend class TypeRegistrar;

    template <class T>
    TypeRegistrar<T> AddType(std::string name);
    /// The type as kept: in the tables, or set aside when it repeats a registration.
    RecordType& Add(std::unique_ptr<RecordType> type);
    /// The value list to fill, likewise.
    std::vector<std::pair<std::string, long long>>& AddEnum(std::type_index type, std::string name);
    /// Keeps `operation`, or reports it when its owner already has one of that name.
    void AddOperation(std::unique_ptr<platform::Operation> operation);

    struct Tables;
    std::unique_ptr<Tables> tables_;
};

/// Registers every type of the platform layer: colliders, bodies, the vehicle, renderers, cameras,
/// particles, text labels, tweens, the UI canvas and their enums, records and operations.
void RegisterTypes(TypeRegistry& types);

namespace detail {
struct RecordTypeAccess {
    template <class T>
    static std::unique_ptr<RecordType> Make(std::string name) {
        std::unique_ptr<RecordType> type(new RecordType(std::move(name), std::type_index(typeid(T))));
        type->isComponent_ = std::is_base_of_v<Component, T>;
        type->isAbstract_ = std::is_abstract_v<T>;
        type->throwPointer_ = [](void* self) { throw static_cast<T*>(self); };
        type->catchPointer_ = [](void (*thrower)(void*)) {
            try {
                thrower(nullptr);
            } catch (T*) {
                return true;
            } catch (...) {
            }
            return false;
        };
        if constexpr (std::is_base_of_v<Component, T>) {
            type->addressComponent_ = [](Component* c) -> void* { return dynamic_cast<T*>(c); };
            if constexpr (!std::is_abstract_v<T>)
                type->createComponent_ = []() -> std::unique_ptr<Component> { return std::make_unique<T>(); };
        } else if constexpr (!std::is_abstract_v<T>) {
            type->createRecord_ = []() -> std::shared_ptr<void> { return std::make_shared<T>(); };
        }
        return type;
    }
};
}  // namespace detail

template <class T>
TypeRegistrar<T> TypeRegistry::AddType(std::string name) {
    static_assert(std::is_abstract_v<T> || std::is_default_constructible_v<T>,
                  "registered types must be default-constructible");
    return TypeRegistrar<T>(Add(detail::RecordTypeAccess::Make<T>(std::move(name))), *this);
}

template <class T>
template <class F>
TypeRegistrar<T>& TypeRegistrar<T>::AddOperation(std::string name, ArgumentKind kind, F call) {
    static_assert(std::is_base_of_v<Component, T>, "operations belong to component types");
    registry_.AddOperation(std::make_unique<platform::Operation>(
        std::move(name), kind, std::type_index(typeid(T)),
        [](const RecordType& type) { return type.DerivesFrom<T>(); },
        [call](Component& c, const CallArgument& a) {
            if (T* t = dynamic_cast<T*>(&c))
                call(*t, a);
        }));
    return *this;
}

}  // namespace platform

// The value readers Field() instantiates. Internal: only this header and platform/src include it.
#include "platform/detail/field_reader.h"
