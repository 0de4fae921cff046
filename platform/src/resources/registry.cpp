#include "platform/registry.h"

#include <cxxabi.h>

#include <algorithm>
#include <cstdlib>
#include <map>
#include <unordered_map>

namespace platform {

namespace {

struct Tables {
    std::map<std::string, std::unique_ptr<RecordType>, std::less<>> byName;
    std::unordered_map<std::type_index, const RecordType*> byType;
    struct Enum {
        std::string name;
        std::vector<std::pair<std::string, long long>> values;
    };
    std::unordered_map<std::type_index, Enum> enums;
    std::vector<std::string> problems;
};

// Filled during static initialisation from every file that registers a type, so it must exist before
// the first registrar runs, whatever the order of files.
Tables& GetTables() {
    static Tables tables;
    return tables;
}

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
    if (const FieldEntry* own = FindOwn(field))
        return own->read(value, jsonPath, ctx);
    for (const BaseEntry& base : bases_) {
        const RecordType* baseType = registry::Find(base.type);
        if (!baseType)
            continue;  // reported below as an unknown field; the registration mistake is the cause
        std::vector<std::string> names = baseType->FieldNames();
        if (std::find(names.begin(), names.end(), field) == names.end())
            continue;
        auto inner = baseType->ReadField(field, value, jsonPath, ctx);
        if (!inner)
            return std::nullopt;
        return [inner = std::move(*inner), toBase = base.toBase](void* self, const ApplyContext& ac) {
            inner(toBase(self), ac);
        };
    }
    std::string message = "unknown field \"" + std::string(field) + "\" of " + name_;
    for (const BaseEntry& base : bases_)
        if (!registry::Find(base.type))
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
        if (auto a = ReadField(it.key(), it.value(), jsonPath + "/" + it.key(), ctx))
            out.push_back(std::move(*a));
    }
    return out;
}

std::vector<std::string> RecordType::FieldNames() const {
    std::vector<std::string> out;
    for (const auto& f : fields_) out.push_back(f.name);
    for (const BaseEntry& base : bases_)
        if (const RecordType* baseType = registry::Find(base.type))
            for (auto& n : baseType->FieldNames())
                if (std::find(out.begin(), out.end(), n) == out.end())
                    out.push_back(std::move(n));
    return out;
}

// --- registry ------------------------------------------------------------------------------------

namespace registry {

const RecordType* Find(std::string_view name) {
    auto& t = GetTables();
    auto it = t.byName.find(name);
    return it == t.byName.end() ? nullptr : it->second.get();
}

const RecordType* Find(std::type_index type) {
    auto& t = GetTables();
    auto it = t.byType.find(type);
    return it == t.byType.end() ? nullptr : it->second;
}

std::string_view NameOf(std::type_index type) {
    if (const RecordType* r = Find(type))
        return r->Name();
    auto& enums = GetTables().enums;
    auto it = enums.find(type);
    return it == enums.end() ? std::string_view{} : std::string_view(it->second.name);
}

std::vector<const RecordType*> All() {
    std::vector<const RecordType*> out;
    for (const auto& [name, type] : GetTables().byName) out.push_back(type.get());
    return out;
}

std::vector<std::string> TakeProblems() {
    return std::exchange(GetTables().problems, {});
}

const std::vector<std::pair<std::string, long long>>& EnumNames(std::type_index type) {
    static const std::vector<std::pair<std::string, long long>> none;
    auto& t = GetTables();
    auto it = t.enums.find(type);
    return it == t.enums.end() ? none : it->second.values;
}

namespace detail {

void Add(std::unique_ptr<RecordType> type) {
    auto& t = GetTables();
    if (t.byName.count(type->Name()) || t.byType.count(type->CppType())) {
        t.problems.push_back("[Registry] type name \"" + type->Name() +
                             "\" (or its C++ type) is registered twice; the first registration stays");
        return;
    }
    t.byType.emplace(type->CppType(), type.get());
    std::string name = type->Name();
    t.byName.emplace(std::move(name), std::move(type));
}

void AddEnum(std::type_index type, std::string name, std::vector<std::pair<std::string, long long>> values) {
    auto& t = GetTables();
    if (t.enums.count(type)) {
        t.problems.push_back("[Registry] enum \"" + name +
                             "\" is registered twice; the first registration stays");
        return;
    }
    t.enums.emplace(type, Tables::Enum{std::move(name), std::move(values)});
}

}  // namespace detail
}  // namespace registry
}  // namespace platform
