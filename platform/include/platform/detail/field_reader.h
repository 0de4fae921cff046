// Internal to the platform: the value readers behind TypeRegistrar::Field and the interfaces they read
// through. Game code registers types through platform/registry.h (which includes this file because
// Field() instantiates a reader for each member type) and never calls anything here itself.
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
#include "platform/registry.h"
#include "platform/scene.h"

namespace platform {

class TemplateRef;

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
    /// The registry the file is read with: every type name in it is looked up here.
    virtual const TypeRegistry& Types() const = 0;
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

// --- value readers ---------------------------------------------------------------------------------
// Plain readers report their own error ("expected an integer, got "three"") and return nullopt.

namespace detail::fields {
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
/// `passed`) does not. null or [] binds nothing. Operations are looked up in ctx.Types().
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
        const RecordType* type = ctx.Types().Find<R>();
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
        const RecordType* type = ctx.Types().Find<T>();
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
}  // namespace detail::fields

}  // namespace platform
