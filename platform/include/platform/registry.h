// The component registry: every type that content may name declares its template-visible fields once.
//
//     // in level.cpp, at namespace scope (any namespace)
//     HOLDRACE_COMPONENT(Level, "Level") {
//         r.Field("enemyCount", &Level::enemyCount);
//         r.Field("spawnPoints", &Level::spawnPoints);
//     }
//     HOLDRACE_COMPONENT(PlayerControl, "PlayerControl") {
//         r.Base<BaseAgentControl>();        // every field BaseAgentControl registered
//         r.Field("boost", &PlayerControl::boost);
//     }
//     HOLDRACE_RECORD(ShopElementData, "ShopElementData") { r.Field("id", &ShopElementData::id); }
//     HOLDRACE_ENUM(UltimateAbilityState, "UltimateAbilityState") {
//         r.Value("Filling", UltimateAbilityState::Filling);
//     }
//
// Components derive from Component and are default-constructible (abstract ones may register fields
// for their derived types but cannot be named in a template). Records are plain default-constructible
// types: nested values of a field, or data assets loaded from their own resource file.
//
// Field member types: bool, integers, float, double, std::string, enums (integer or declared name),
// Vector3 [x,y,z], Vector2 [x,y], Quaternion (Euler degrees [x,y,z]), Color ([r,g,b(,a)] in 0…1 or
// "#RRGGBB(AA)"), std::vector of any of these, registered records (a JSON object of their fields),
// BoundEvent<A> (calls of registered operations, see operations.h), references to
// objects of the same template ({"ref": "Spawns/Player"}) as SceneObject*, Transform*,
// Handle<SceneObject>, or T* / Handle<T> for a component type T ({"ref": path, "component": "Name"}
// picks a component by registered type; otherwise the first component that is a T), and references to
// other resources ({"asset": "Prefabs/Cars/Car2"}) as TemplateRef or std::shared_ptr<T> for a
// registered record type T.
//
// Registration runs during static initialisation and only fills tables; reading values happens while
// resources load (main thread). Everything here is main-thread only after start-up.
#pragma once

#include <nlohmann/json.hpp>

#include <cstdint>
#include <functional>
#include <limits>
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
#include "platform/handle.h"
#include "platform/math.h"
#include "platform/scene.h"

namespace platform {

class TemplateRef;
class RecordType;

/// Where an object sits in a template: one node index per nesting level. Every index but the last
/// names a nested-template node to descend into; the last names the object itself.
using ObjectAddress = std::vector<int>;

/// A data asset as the store holds it.
struct DataAssetLink {
    std::shared_ptr<void> asset;  ///< addresses the asset's own type
    const RecordType* type;       ///< the asset's own registered type
};

/// What value readers may ask while a resource file is read. Implemented by the resource store; valid
/// only during the read.
class LoadContext {
public:
    /// Reports a load error about the value at `jsonPath` ("/children/2/components/0/enemyCount").
    virtual void Error(const std::string& jsonPath, std::string_view message) = 0;
    /// The object at `objectPath`, relative to the root of the template being read ("" or "." = the
    /// root). nullopt after reporting an error (no such object, or a file without objects).
    virtual std::optional<ObjectAddress> FindObject(const std::string& jsonPath,
                                                    std::string_view objectPath) = 0;
    /// The registered types of the components `object` will carry, in their order on the object.
    virtual std::vector<const RecordType*> ComponentTypes(const ObjectAddress& object) = 0;
    /// Another template resource; empty after reporting an error.
    virtual TemplateRef LoadTemplate(const std::string& jsonPath, std::string_view resourcePath) = 0;
    /// A data asset resource whose type is `type` or derives from it; nullopt after reporting an error.
    virtual std::optional<DataAssetLink> LoadDataAsset(const std::string& jsonPath,
                                                       std::string_view resourcePath,
                                                       const RecordType& type) = 0;

protected:
    ~LoadContext() = default;
};

/// What a prepared value needs when it is written into a fresh copy. Implemented by instantiation.
class ApplyContext {
public:
    /// The copy of the object at `object`; nullptr for an empty address or when nothing is being built
    /// (a detached prototype).
    virtual SceneObject* Object(const ObjectAddress& object) const = 0;
    /// The `index`-th component of that object, in template order; nullptr like Object() or for -1.
    virtual Component* ComponentAt(const ObjectAddress& object, int index) const = 0;
    /// False while a detached prototype is filled in: links to other resources stay empty there, so a
    /// prototype never keeps a template alive.
    virtual bool LinksAssets() const = 0;

protected:
    ~ApplyContext() = default;
};

/// A value read and checked at load time, written into a member at instantiation.
template <class T>
using Applier = std::function<void(T&, const ApplyContext&)>;
/// An Applier on a registered type, addressed through a pointer to the most derived registered type.
using ErasedApplier = std::function<void(void*, const ApplyContext&)>;

template <class T>
class TypeRegistrar;
template <class E>
class EnumRegistrar;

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
    /// nullopt after reporting an error; an unknown field is reported as such.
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
    friend struct RecordTypeAccess;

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

namespace registry {

/// The registered type with this template name; nullptr when none.
const RecordType* Find(std::string_view name);
/// The registered type of this C++ type; nullptr when it is not registered.
const RecordType* Find(std::type_index type);
template <class T>
const RecordType* Find() {
    return Find(std::type_index(typeid(T)));
}
/// The template name of a registered C++ type or enum; empty when it is not registered.
std::string_view NameOf(std::type_index type);
/// Every registered type, sorted by name.
std::vector<const RecordType*> All();
/// Registration mistakes found so far (a template name used twice): returned once, then cleared.
/// The resource store logs them when it is created.
std::vector<std::string> TakeProblems();

/// Declared names of an enum type; empty when it has none.
const std::vector<std::pair<std::string, long long>>& EnumNames(std::type_index type);

namespace detail {
void Add(std::unique_ptr<RecordType> type);
void AddEnum(std::type_index type, std::string name, std::vector<std::pair<std::string, long long>> values);
template <class T>
bool Register(const char* name, void (*describe)(TypeRegistrar<T>&));
template <class E>
bool RegisterEnum(const char* name, void (*describe)(EnumRegistrar<E>&));
}  // namespace detail
}  // namespace registry

// --- value readers ---------------------------------------------------------------------------------
// Plain readers report their own error ("expected an integer, got "three"") and return nullopt.

namespace fields {
std::optional<bool> ReadBool(const nlohmann::json& v, const std::string& path, LoadContext& ctx);
std::optional<long long> ReadInteger(const nlohmann::json& v, const std::string& path, LoadContext& ctx,
                                     long double min, long double max);
/// A number whose magnitude is at most `limit` (the member type's largest finite value).
std::optional<double> ReadNumber(const nlohmann::json& v, const std::string& path, LoadContext& ctx,
                                 double limit);
std::optional<std::string> ReadString(const nlohmann::json& v, const std::string& path, LoadContext& ctx);
std::optional<Vector3> ReadVector3(const nlohmann::json& v, const std::string& path, LoadContext& ctx);
/// [x, y].
std::optional<Vector2> ReadVector2(const nlohmann::json& v, const std::string& path, LoadContext& ctx);
/// Euler degrees [x, y, z].
std::optional<Quaternion> ReadRotation(const nlohmann::json& v, const std::string& path, LoadContext& ctx);
/// [r, g, b] or [r, g, b, a] in 0…1, or "#RRGGBB" / "#RRGGBBAA".
std::optional<Color> ReadColor(const nlohmann::json& v, const std::string& path, LoadContext& ctx);
/// An integer within [min, max] or one of the enum's declared names (when it has any, an integer must
/// be one of the declared values too).
std::optional<long long> ReadEnum(const nlohmann::json& v, const std::string& path, LoadContext& ctx,
                                  std::type_index type, long double min, long double max);
/// {"ref": path} to an object of the template (null: no object).
std::optional<ObjectAddress> ReadObjectRef(const nlohmann::json& v, const std::string& path,
                                           LoadContext& ctx);

struct ComponentTarget {
    ObjectAddress object;
    int index = 0;  ///< position among the object's template components
};
/// {"ref": path} or {"ref": path, "component": "Name"} to a component for which `accepts` holds
/// (`wanted` names the member's type in messages). null: no component (index -1).
std::optional<ComponentTarget> ReadComponentRef(const nlohmann::json& v, const std::string& path,
                                                LoadContext& ctx,
                                                const std::function<bool(const RecordType&)>& accepts,
                                                std::type_index wanted);
/// A call of an event field as read from a template, before the copy exists.
struct PreparedCall {
    ComponentTarget target;
    const Operation* operation = nullptr;
    std::optional<CallArgument> fixed;
};
/// An event's calls: a list (or one) of {"ref": path, "component": "Name", "operation": "Name",
/// "argument": value}; "component" may be left out (the first component that has the operation) and
/// "argument" gives a fixed value, needed when the operation takes something the event (which passes
/// `passed`) does not. null or [] binds nothing.
std::optional<std::vector<PreparedCall>> ReadBoundCalls(const nlohmann::json& v, const std::string& path,
                                                        LoadContext& ctx, ArgumentKind passed);
/// The calls with their targets in the copy being built.
std::vector<BoundCall> ResolveBoundCalls(const std::vector<PreparedCall>& calls, const ApplyContext& ac);
/// {"asset": path} to a template (null: none).
std::optional<Applier<TemplateRef>> ReadTemplateRef(const nlohmann::json& v, const std::string& path,
                                                    LoadContext& ctx);
/// {"asset": path} to a data asset of `type` (or a derived type); null gives an empty link.
std::optional<DataAssetLink> ReadDataAssetRef(const nlohmann::json& v, const std::string& path,
                                              LoadContext& ctx, const RecordType& type);
/// Reports that the member's record type has no registered fields.
void ReportUnregistered(const std::string& path, LoadContext& ctx, std::type_index type);
/// Reports that `v` is not a JSON array / object.
void ReportKind(const nlohmann::json& v, const std::string& path, LoadContext& ctx,
                std::string_view expected);

template <class T>
struct IsVector : std::false_type {};
template <class E, class A>
struct IsVector<std::vector<E, A>> : std::true_type {};
template <class T>
struct IsHandle : std::false_type {
    using Target = std::remove_pointer_t<T>;  // lets pointer and Handle fields share one path
};
template <class T>
struct IsHandle<Handle<T>> : std::true_type {
    using Target = T;
};
template <class T>
struct IsSharedPtr : std::false_type {};
template <class T>
struct IsSharedPtr<std::shared_ptr<T>> : std::true_type {
    using Target = T;
};
template <class>
inline constexpr bool AlwaysFalse = false;

template <class T>
Applier<T> Assign(T value) {
    return [value = std::move(value)](T& member, const ApplyContext&) { member = value; };
}

template <class T>
std::optional<ComponentTarget> ReadComponentRefOf(const nlohmann::json& v, const std::string& path,
                                                  LoadContext& ctx) {
    static_assert(std::is_base_of_v<Component, T>, "references to components need a Component type");
    return ReadComponentRef(
        v, path, ctx, [](const RecordType& t) { return t.DerivesFrom<T>(); }, std::type_index(typeid(T)));
}

/// Reads `v` for a member of type T: checked now, written into the member at instantiation.
template <class T>
std::optional<Applier<T>> Read(const nlohmann::json& v, const std::string& path, LoadContext& ctx) {
    if constexpr (std::is_same_v<T, bool>) {
        auto b = ReadBool(v, path, ctx);
        if (!b)
            return std::nullopt;
        return Assign<T>(*b);
    } else if constexpr (std::is_enum_v<T>) {
        using U = std::underlying_type_t<T>;
        auto n = ReadEnum(v, path, ctx, std::type_index(typeid(T)), std::numeric_limits<U>::min(),
                          std::numeric_limits<U>::max());
        if (!n)
            return std::nullopt;
        return Assign<T>(static_cast<T>(static_cast<U>(*n)));
    } else if constexpr (std::is_integral_v<T>) {
        auto n = ReadInteger(v, path, ctx, std::numeric_limits<T>::min(), std::numeric_limits<T>::max());
        if (!n)
            return std::nullopt;
        return Assign<T>(static_cast<T>(*n));
    } else if constexpr (std::is_floating_point_v<T>) {
        auto d = ReadNumber(v, path, ctx, static_cast<double>(std::numeric_limits<T>::max()));
        if (!d)
            return std::nullopt;
        return Assign<T>(static_cast<T>(*d));
    } else if constexpr (std::is_same_v<T, std::string>) {
        auto s = ReadString(v, path, ctx);
        if (!s)
            return std::nullopt;
        return Assign<T>(std::move(*s));
    } else if constexpr (std::is_same_v<T, Vector3>) {
        auto p = ReadVector3(v, path, ctx);
        if (!p)
            return std::nullopt;
        return Assign<T>(*p);
    } else if constexpr (std::is_same_v<T, Quaternion>) {
        auto q = ReadRotation(v, path, ctx);
        if (!q)
            return std::nullopt;
        return Assign<T>(*q);
    } else if constexpr (std::is_same_v<T, Color>) {
        auto c = ReadColor(v, path, ctx);
        if (!c)
            return std::nullopt;
        return Assign<T>(*c);
    } else if constexpr (std::is_same_v<T, Vector2>) {
        auto p = ReadVector2(v, path, ctx);
        if (!p)
            return std::nullopt;
        return Assign<T>(*p);
    } else if constexpr (IsBoundEvent<T>::value) {
        auto calls = ReadBoundCalls(v, path, ctx, T::Kind);
        if (!calls)
            return std::nullopt;
        return [calls = std::move(*calls)](T& member, const ApplyContext& ac) {
            member.bound = ResolveBoundCalls(calls, ac);
        };
    } else if constexpr (IsVector<T>::value) {
        using E = typename T::value_type;
        if (!v.is_array()) {
            ReportKind(v, path, ctx, "an array");
            return std::nullopt;
        }
        // A bad element is reported and stays a default element, so indices still line up.
        std::vector<Applier<E>> items;
        items.reserve(v.size());
        for (size_t i = 0; i < v.size(); ++i) {
            auto item = Read<E>(v[i], path + "/" + std::to_string(i), ctx);
            items.push_back(item ? std::move(*item) : Applier<E>{});
        }
        return [items = std::move(items)](T& member, const ApplyContext& ac) {
            T out(items.size());
            for (size_t i = 0; i < items.size(); ++i) {
                if (!items[i])
                    continue;
                E value{};
                items[i](value, ac);
                out[i] = std::move(value);
            }
            member = std::move(out);
        };
    } else if constexpr (std::is_same_v<T, SceneObject*> || std::is_same_v<T, Handle<SceneObject>>) {
        auto target = ReadObjectRef(v, path, ctx);
        if (!target)
            return std::nullopt;
        return
            [target = std::move(*target)](T& member, const ApplyContext& ac) { member = ac.Object(target); };
    } else if constexpr (std::is_same_v<T, Transform*>) {
        auto target = ReadObjectRef(v, path, ctx);
        if (!target)
            return std::nullopt;
        return [target = std::move(*target)](T& member, const ApplyContext& ac) {
            SceneObject* o = ac.Object(target);
            member = o ? &o->GetTransform() : nullptr;
        };
    } else if constexpr (IsHandle<T>::value || std::is_pointer_v<T>) {
        using C = typename IsHandle<T>::Target;
        static_assert(std::is_base_of_v<Component, C>,
                      "pointer and Handle fields must target SceneObject, Transform or a Component type");
        auto target = ReadComponentRefOf<C>(v, path, ctx);
        if (!target)
            return std::nullopt;
        return [target = std::move(*target)](T& member, const ApplyContext& ac) {
            member = dynamic_cast<C*>(ac.ComponentAt(target.object, target.index));
        };
    } else if constexpr (std::is_same_v<T, TemplateRef>) {
        return ReadTemplateRef(v, path, ctx);
    } else if constexpr (IsSharedPtr<T>::value) {
        using R = std::remove_cv_t<typename IsSharedPtr<T>::Target>;
        const RecordType* type = registry::Find<R>();
        if (!type) {
            ReportUnregistered(path, ctx, std::type_index(typeid(R)));
            return std::nullopt;
        }
        auto link = ReadDataAssetRef(v, path, ctx, *type);
        if (!link)
            return std::nullopt;
        // The store keeps every data asset for the whole run; the link is weak so assets that name each
        // other through templates never keep each other alive.
        std::weak_ptr<R> asset;
        if (link->asset)
            asset = std::shared_ptr<R>(link->asset, link->type->Cast<R>(link->asset.get()));
        return [asset = std::move(asset)](T& member, const ApplyContext& ac) {
            if (ac.LinksAssets())
                member = asset.lock();
        };
    } else if constexpr (std::is_class_v<T> && std::is_default_constructible_v<T>) {
        const RecordType* type = registry::Find<T>();
        if (!type || type->IsComponent()) {
            ReportUnregistered(path, ctx, std::type_index(typeid(T)));
            return std::nullopt;
        }
        if (!v.is_object()) {
            ReportKind(v, path, ctx, "an object");
            return std::nullopt;
        }
        auto parts = type->ReadFields(v, path, ctx);
        return [parts = std::move(parts)](T& member, const ApplyContext& ac) {
            for (const auto& part : parts) part(&member, ac);
        };
    } else {
        static_assert(AlwaysFalse<T>, "this member type cannot be set from a template");
    }
}
}  // namespace fields

// --- registration ----------------------------------------------------------------------------------

/// The `r` of a HOLDRACE_COMPONENT / HOLDRACE_RECORD body.
template <class T>
class TypeRegistrar {
public:
    explicit TypeRegistrar(RecordType& type) : type_(type) {}

    /// Declares the template field `name` for `member` (declared on T or on one of its bases).
    template <class M, class C>
    requires std::is_base_of_v<C, T> TypeRegistrar& Field(std::string name, M C::*member) {
        type_.fields_.push_back({std::move(name),
                                 [member](const nlohmann::json& v, const std::string& path,
                                          LoadContext& ctx) -> std::optional<ErasedApplier> {
                                     auto apply = fields::Read<M>(v, path, ctx);
                                     if (!apply)
                                         return std::nullopt;
                                     return [member, apply = std::move(*apply)](void* self,
                                                                                const ApplyContext& ac) {
                                         apply(static_cast<T*>(self)->*member, ac);
                                     };
                                 }});
        return *this;
    }
    /// Inherits every field registered for the base type B (looked up when a template is read, so B
    /// may be registered in any file).
    template <class B>
    requires std::is_base_of_v<B, T> TypeRegistrar& Base() {
        type_.bases_.push_back({std::type_index(typeid(B)),
                                [](void* self) -> void* { return static_cast<B*>(static_cast<T*>(self)); }});
        return *this;
    }

private:
    RecordType& type_;
};

/// The `r` of a HOLDRACE_ENUM body.
template <class E>
class EnumRegistrar {
public:
    /// Declares `name` as the template spelling of `value`.
    EnumRegistrar& Value(std::string name, E value) {
        values_.emplace_back(std::move(name), static_cast<long long>(value));
        return *this;
    }

    std::vector<std::pair<std::string, long long>> TakeValues() { return std::move(values_); }

private:
    std::vector<std::pair<std::string, long long>> values_;
};

struct RecordTypeAccess {
    template <class T>
    static std::unique_ptr<RecordType> Make(const char* name) {
        std::unique_ptr<RecordType> type(new RecordType(name, std::type_index(typeid(T))));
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

namespace registry::detail {
template <class T>
bool Register(const char* name, void (*describe)(TypeRegistrar<T>&)) {
    static_assert(std::is_abstract_v<T> || std::is_default_constructible_v<T>,
                  "registered types must be default-constructible");
    auto type = RecordTypeAccess::Make<T>(name);
    TypeRegistrar<T> r(*type);
    describe(r);
    Add(std::move(type));
    return true;
}
template <class E>
bool RegisterEnum(const char* name, void (*describe)(EnumRegistrar<E>&)) {
    static_assert(std::is_enum_v<E>, "HOLDRACE_ENUM needs an enum type");
    EnumRegistrar<E> r;
    describe(r);
    AddEnum(std::type_index(typeid(E)), name, r.TakeValues());
    return true;
}
}  // namespace registry::detail

}  // namespace platform

#define HOLDRACE_REGISTRY_CAT_(a, b) a##b
#define HOLDRACE_REGISTRY_CAT(a, b) HOLDRACE_REGISTRY_CAT_(a, b)
#define HOLDRACE_REGISTRY_DECLARE_(Type, Name, Registrar, RegisterFn, id)                                    \
    static void HOLDRACE_REGISTRY_CAT(holdraceDescribe_, id)(::platform::Registrar<Type> & r);               \
    [[maybe_unused]] static const bool HOLDRACE_REGISTRY_CAT(holdraceRegistered_, id) =                      \
        ::platform::registry::detail::RegisterFn<Type>(Name, &HOLDRACE_REGISTRY_CAT(holdraceDescribe_, id)); \
    static void HOLDRACE_REGISTRY_CAT(holdraceDescribe_, id)([[maybe_unused]] ::platform::Registrar<Type> & r)

/// Registers a component type under its template name; the braces that follow declare its fields on `r`.
#define HOLDRACE_COMPONENT(Type, Name)                                                                     \
    static_assert(std::is_base_of_v<::platform::Component, Type>, "HOLDRACE_COMPONENT needs a Component"); \
    HOLDRACE_REGISTRY_DECLARE_(Type, Name, TypeRegistrar, Register, __COUNTER__)
/// Registers a plain record type (nested field values, data assets) under its template name.
#define HOLDRACE_RECORD(Type, Name)                                                                      \
    static_assert(!std::is_base_of_v<::platform::Component, Type>, "components use HOLDRACE_COMPONENT"); \
    HOLDRACE_REGISTRY_DECLARE_(Type, Name, TypeRegistrar, Register, __COUNTER__)
/// Declares the template names of an enum's values; the braces that follow call r.Value(name, value).
#define HOLDRACE_ENUM(Type, Name) \
    HOLDRACE_REGISTRY_DECLARE_(Type, Name, EnumRegistrar, RegisterEnum, __COUNTER__)
