/*
 * Holds the record types, enums and operations that content may name, and turns JSON fields into
 * appliers that later write the values into objects. Registration fills one shared set of tables
 * in which the first entry wins; a repeat becomes a line in the problem list instead of an
 * exception. Lookups then go by name or by C++ type. A record type reads its own fields and hands
 * others to its bases, which it looks up in the registry at read time, so a base may be registered
 * after the types derived from it.
 */
#include "platform/registry.h"

#include <cxxabi.h>

#include <algorithm>
#include <cstdlib>
#include <map>
#include <unordered_map>

#include "resources/type_registration.h"

namespace platform {

struct TypeRegistry::Tables {
    // Owns the types; byType points into it. Being sorted, it also gives All() its order by name,
    // and std::less<> allows lookups by string_view without making a string.
    std::map<std::string, std::unique_ptr<RecordType>, std::less<>> byName;
    std::unordered_map<std::type_index, const RecordType*> byType;
    struct Enum {
        std::string name;
        std::vector<std::pair<std::string, long long>> values;
    };
    std::unordered_map<std::type_index, Enum> enums;
    std::vector<std::unique_ptr<Operation>> operations;  // registration order
    std::vector<std::string> problems;
    // Repeated registrations, kept only so their registrars have somewhere to write.
    std::vector<std::unique_ptr<RecordType>> rejectedTypes;
    std::vector<std::unique_ptr<Enum>> rejectedEnums;
};

namespace {

std::string CppName(std::type_index type) {
    int status = 0;
    char* demangled = abi::__cxa_demangle(type.name(), nullptr, nullptr, &status);
    std::string name = status == 0 && demangled ? demangled : type.name();
    std::free(demangled);
    return name;
}

}  // namespace

// --- RecordType ----------------------------------------------------------------------------------

const RecordType::FieldEntry* RecordType::FindOwn(std::string_view field) const {
    for (const auto& f : fields_)
        if (f.name == field)
            return &f;
    return nullptr;
}

std::optional<ErasedApplier> RecordType::ReadField(std::string_view field, const nlohmann::json& value,
                                                   const std::string& jsonPath, LoadContext& ctx) const {
    // Own fields come first, so a field here hides one of the same name in a base.
    if (const FieldEntry* own = FindOwn(field))
        return own->read(value, jsonPath, ctx);
    for (const BaseEntry& base : bases_) {
        const RecordType* baseType = registry_->Find(base.type);
        if (!baseType)
            continue;  // reported below as an unknown field; the registration mistake is the cause
        // The names are checked before reading, because ReadField on a base without the field
        // would report it as unknown even if a later base has it.
        std::vector<std::string> names = baseType->FieldNames();
        if (std::find(names.begin(), names.end(), field) == names.end())
            continue;
        auto inner = baseType->ReadField(field, value, jsonPath, ctx);
        if (!inner)
            return std::nullopt;
        // The base's applier expects a pointer to the base part, so the wrapper converts `self`
        // first. Each level of inheritance adds one such step.
        return [inner = std::move(*inner), toBase = base.toBase](void* self, const ApplyContext& ac) {
            inner(toBase(self), ac);
        };
    }
    std::string message = "unknown field \"" + std::string(field) + "\" of " + name_;
    for (const BaseEntry& base : bases_)
        if (!registry_->Find(base.type))
            message += " (its base " + CppName(base.type) + " is not registered)";
    ctx.Error(jsonPath, message);
    return std::nullopt;
}

std::vector<ErasedApplier> RecordType::ReadFields(const nlohmann::json& object, const std::string& jsonPath,
                                                  LoadContext& ctx,
                                                  const std::vector<std::string_view>& skipKeys) const {
    std::vector<ErasedApplier> out;
    for (auto it = object.begin(); it != object.end(); ++it) {
        if (std::find(skipKeys.begin(), skipKeys.end(), it.key()) != skipKeys.end())
            continue;
        // A field that cannot be read is left out and the remaining ones are still returned. The
        // path grows by the key: "/a" and "size" give "/a/size".
        if (auto a = ReadField(it.key(), it.value(), jsonPath + "/" + it.key(), ctx))
            out.push_back(std::move(*a));
    }
    return out;
}

std::vector<std::string> RecordType::FieldNames() const {
    std::vector<std::string> out;
    for (const auto& f : fields_) out.push_back(f.name);
    // Bases add their names recursively; one already present is skipped, matching ReadField, where
    // the nearer field hides the other.
    for (const BaseEntry& base : bases_)
        if (const RecordType* baseType = registry_->Find(base.type))
            for (auto& n : baseType->FieldNames())
                if (std::find(out.begin(), out.end(), n) == out.end())
                    out.push_back(std::move(n));
    return out;
}

// --- TypeRegistry --------------------------------------------------------------------------------

TypeRegistry::TypeRegistry() : tables_(std::make_unique<Tables>()) {}
TypeRegistry::~TypeRegistry() = default;

const RecordType* TypeRegistry::Find(std::string_view name) const {
    auto it = tables_->byName.find(name);
    return it == tables_->byName.end() ? nullptr : it->second.get();
}

const RecordType* TypeRegistry::Find(std::type_index type) const {
    auto it = tables_->byType.find(type);
    return it == tables_->byType.end() ? nullptr : it->second;
}

// Record types are asked before enums; an unknown type gives an empty view. The view points into
// the registry and must not outlive it.
std::string_view TypeRegistry::NameOf(std::type_index type) const {
    if (const RecordType* r = Find(type))
        return r->Name();
    auto it = tables_->enums.find(type);
    return it == tables_->enums.end() ? std::string_view{} : std::string_view(it->second.name);
}

std::vector<const RecordType*> TypeRegistry::All() const {
    std::vector<const RecordType*> out;
    for (const auto& [name, type] : tables_->byName) out.push_back(type.get());
    return out;
}

const std::vector<std::string>& TypeRegistry::Problems() const {
    return tables_->problems;
}

const std::vector<std::pair<std::string, long long>>& TypeRegistry::EnumNames(std::type_index type) const {
    static const std::vector<std::pair<std::string, long long>> none;
    auto it = tables_->enums.find(type);
    return it == tables_->enums.end() ? none : it->second.values;
}

// An operation owned by exactly this type wins wherever it stands in the list. Otherwise the
// result is the first registered one that serves the type, or null.
const Operation* TypeRegistry::FindOperation(const RecordType& type, std::string_view name) const {
    const Operation* inherited = nullptr;
    for (const auto& op : tables_->operations) {
        if (op->Name() != name)
            continue;
        if (op->Owner() == type.CppType())
            return op.get();
        if (!inherited && op->Serves(type))
            inherited = op.get();
    }
    return inherited;
}

std::vector<std::string> TypeRegistry::OperationNames(const RecordType& type) const {
    std::vector<std::string> names;
    for (const auto& op : tables_->operations)
        if (op->Serves(type) && std::find(names.begin(), names.end(), op->Name()) == names.end())
            names.push_back(op->Name());
    std::sort(names.begin(), names.end());
    return names;
}

// A duplicate has the same owner and name. The same name on another owner is kept, which lets
// FindOperation prefer a type's own version. A refused operation is destroyed on return.
void TypeRegistry::AddOperation(std::unique_ptr<Operation> operation) {
    Tables& t = *tables_;
    for (const auto& op : t.operations)
        if (op->Owner() == operation->Owner() && op->Name() == operation->Name()) {
            t.problems.push_back("[Registry] operation \"" + operation->Name() + "\" of " +
                                 CppName(operation->Owner()) +
                                 " is registered twice; the first registration stays");
            return;
        }
    t.operations.push_back(std::move(operation));
}

// The returned reference stays valid for a refused type too, since that type is moved into
// rejectedTypes and not destroyed. Either a taken name or a taken C++ type is enough to refuse it.
RecordType& TypeRegistry::Add(std::unique_ptr<RecordType> type) {
    Tables& t = *tables_;
    RecordType& kept = *type;
    if (t.byName.count(type->Name()) || t.byType.count(type->CppType())) {
        t.problems.push_back("[Registry] type name \"" + type->Name() +
                             "\" (or its C++ type) is registered twice; the first registration stays");
        t.rejectedTypes.push_back(std::move(type));
        return kept;
    }
    type->registry_ = this;
    // Must come before the move into byName, which leaves `type` null. The stored pointer stays
    // good, as moving a unique_ptr does not move the object.
    t.byType.emplace(type->CppType(), type.get());
    std::string name = type->Name();
    t.byName.emplace(std::move(name), std::move(type));
    return kept;
}

// Returns the list for the registrar to fill. For a repeated enum it is a spare list that no
// lookup reads, so the first values stay as they were.
std::vector<std::pair<std::string, long long>>& TypeRegistry::AddEnum(std::type_index type,
                                                                      std::string name) {
    Tables& t = *tables_;
    if (t.enums.count(type)) {
        t.problems.push_back("[Registry] enum \"" + name +
                             "\" is registered twice; the first registration stays");
        t.rejectedEnums.push_back(std::make_unique<Tables::Enum>());
        return t.rejectedEnums.back()->values;
    }
    // Elements of an unordered_map stay where they are as it grows, so the list can be filled later.
    return t.enums.emplace(type, Tables::Enum{std::move(name), {}}).first->second.values;
}

void RegisterTypes(TypeRegistry& types) {
    RegisterPhysicsTypes(types);
    RegisterRenderTypes(types);
    RegisterTweenTypes(types);
    RegisterUiTypes(types);
}

}  // namespace platform
