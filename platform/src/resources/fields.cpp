// Readers of plain field values and in-template references. Each reports its own load error.
#include <cxxabi.h>
#include <cmath>

#include <algorithm>
#include <cstdlib>

#include "platform/detail/field_reader.h"
#include "resources/template_data.h"

namespace platform {

namespace {

using nlohmann::json;

// The offending value as it appears in the file, cut short so one bad blob cannot flood the log.
std::string Shown(const json& v) {
    // Writing the value out recurses once per level; a deeply nested value is only summarised.
    constexpr size_t MaxLevels = 8;
    std::vector<std::pair<const json*, size_t>> open{{&v, 1}};
    while (!open.empty()) {
        auto [at, level] = open.back();
        open.pop_back();
        if (!at->is_structured())
            continue;
        if (level > MaxLevels)
            return v.is_array() ? "[...]" : "{...}";
        for (const json& inner : *at) open.emplace_back(&inner, level + 1);
    }
    std::string text = v.dump(-1, ' ', false, json::error_handler_t::replace);
    constexpr size_t Max = 60;
    if (text.size() > Max)
        text = text.substr(0, Max) + "...";
    return text;
}

void Expected(const json& v, const std::string& path, LoadContext& ctx, std::string_view what) {
    ctx.Error(path, "expected " + std::string(what) + ", got " + Shown(v));
}

std::string DisplayName(std::type_index type, const LoadContext& ctx) {
    if (auto name = ctx.Types().NameOf(type); !name.empty())
        return std::string(name);
    int status = 0;
    char* demangled = abi::__cxa_demangle(type.name(), nullptr, nullptr, &status);
    std::string name = status == 0 && demangled ? demangled : type.name();
    std::free(demangled);
    return name;
}

// The "ref" member of a reference object, checking that nothing unexpected sits beside it.
const json* RefPath(const json& v, const std::string& path, LoadContext& ctx, bool allowComponent) {
    if (!v.is_object() || !v.contains("ref")) {
        Expected(v, path, ctx,
                 allowComponent ? "a reference {\"ref\": path}" : "an object reference {\"ref\": path}");
        return nullptr;
    }
    for (auto it = v.begin(); it != v.end(); ++it) {
        if (it.key() == "ref" || (allowComponent && it.key() == "component"))
            continue;
        ctx.Error(path + "/" + it.key(), "unexpected member \"" + it.key() + "\" in a reference");
        return nullptr;
    }
    const json& ref = v["ref"];
    if (!ref.is_string()) {
        Expected(ref, path + "/ref", ctx, "an object path");
        return nullptr;
    }
    return &ref;
}

std::optional<float> ChannelOrCoordinate(const json& v, const std::string& path, LoadContext& ctx) {
    auto d = detail::fields::ReadNumber(v, path, ctx, std::numeric_limits<float>::max());
    if (!d)
        return std::nullopt;
    return static_cast<float>(*d);
}

std::optional<Vector3> ThreeNumbers(const json& v, const std::string& path, LoadContext& ctx,
                                    std::string_view what) {
    if (!v.is_array() || v.size() != 3) {
        Expected(v, path, ctx, what);
        return std::nullopt;
    }
    float out[3];
    for (size_t i = 0; i < 3; ++i) {
        std::string at = path + "/" + std::to_string(i);
        auto f = ChannelOrCoordinate(v[i], at, ctx);
        if (!f)
            return std::nullopt;
        if (std::fabs(*f) > detail::MaxCoordinate) {
            ctx.Error(at, "number " + Shown(v[i]) +
                              " is beyond 100 km; positions, sizes and angles stay within -100000...100000");
            return std::nullopt;
        }
        out[i] = *f;
    }
    return Vector3{out[0], out[1], out[2]};
}

int HexDigit(char c) {
    if (c >= '0' && c <= '9')
        return c - '0';
    if (c >= 'a' && c <= 'f')
        return c - 'a' + 10;
    if (c >= 'A' && c <= 'F')
        return c - 'A' + 10;
    return -1;
}

}  // namespace

namespace detail::fields {

std::optional<bool> ReadBool(const json& v, const std::string& path, LoadContext& ctx) {
    if (!v.is_boolean()) {
        Expected(v, path, ctx, "true or false");
        return std::nullopt;
    }
    return v.get<bool>();
}

std::optional<long long> ReadInteger(const json& v, const std::string& path, LoadContext& ctx,
                                     long double min, long double max) {
    // Values travel as long long; the largest unsigned 64-bit values are out of reach on purpose.
    max = std::min(max, static_cast<long double>(std::numeric_limits<long long>::max()));
    long double n;
    if (v.is_number_unsigned()) {
        n = static_cast<long double>(v.get<unsigned long long>());
    } else if (v.is_number_integer()) {
        n = static_cast<long double>(v.get<long long>());
    } else if (v.is_number_float() && std::floor(v.get<double>()) == v.get<double>()) {
        n = v.get<double>();  // 3.0 is a fine way to write 3
    } else {
        Expected(v, path, ctx, "an integer");
        return std::nullopt;
    }
    if (n < min || n > max) {
        ctx.Error(path, "integer " + Shown(v) + " is out of range (" +
                            std::to_string(static_cast<long long>(min)) + " to " +
                            std::to_string(static_cast<unsigned long long>(max)) + ")");
        return std::nullopt;
    }
    return static_cast<long long>(n);
}

std::optional<double> ReadNumber(const json& v, const std::string& path, LoadContext& ctx, double limit) {
    if (!v.is_number()) {
        Expected(v, path, ctx, "a number");
        return std::nullopt;
    }
    double d = v.get<double>();
    if (!std::isfinite(d) || std::fabs(d) > limit) {
        ctx.Error(path, "number " + Shown(v) + " is out of range");
        return std::nullopt;
    }
    return d;
}

std::optional<std::string> ReadString(const json& v, const std::string& path, LoadContext& ctx) {
    if (!v.is_string()) {
        Expected(v, path, ctx, "a string");
        return std::nullopt;
    }
    return v.get<std::string>();
}

std::optional<Vector3> ReadVector3(const json& v, const std::string& path, LoadContext& ctx) {
    return ThreeNumbers(v, path, ctx, "a vector [x, y, z]");
}

std::optional<Quaternion> ReadRotation(const json& v, const std::string& path, LoadContext& ctx) {
    auto e = ThreeNumbers(v, path, ctx, "Euler angles in degrees [x, y, z]");
    if (!e)
        return std::nullopt;
    return Quaternion::Euler(*e);
}

std::optional<Color> ReadColor(const json& v, const std::string& path, LoadContext& ctx) {
    if (v.is_string()) {
        const std::string& s = v.get_ref<const std::string&>();
        bool ok = (s.size() == 7 || s.size() == 9) && s[0] == '#';
        int bytes[4] = {0, 0, 0, 255};
        for (size_t i = 1; ok && i < s.size(); i += 2) {
            int hi = HexDigit(s[i]), lo = HexDigit(s[i + 1]);
            ok = hi >= 0 && lo >= 0;
            bytes[i / 2] = hi * 16 + lo;
        }
        if (!ok) {
            Expected(v, path, ctx, "a colour \"#RRGGBB\" or \"#RRGGBBAA\"");
            return std::nullopt;
        }
        return Color::FromBytes(bytes[0], bytes[1], bytes[2], bytes[3]);
    }
    if (!v.is_array() || (v.size() != 3 && v.size() != 4)) {
        Expected(v, path, ctx, "a colour [r, g, b] or [r, g, b, a] in 0...1, or \"#RRGGBB\"");
        return std::nullopt;
    }
    float c[4] = {0, 0, 0, 1};
    for (size_t i = 0; i < v.size(); ++i) {
        std::string at = path + "/" + std::to_string(i);
        auto f = ChannelOrCoordinate(v[i], at, ctx);
        if (!f)
            return std::nullopt;
        if (*f < 0.0f || *f > 1.0f) {
            ctx.Error(at, "colour channel " + Shown(v[i]) + " is outside 0...1");
            return std::nullopt;
        }
        c[i] = *f;
    }
    return Color{c[0], c[1], c[2], c[3]};
}

std::optional<long long> ReadEnum(const json& v, const std::string& path, LoadContext& ctx,
                                  std::type_index type, long double min, long double max) {
    const auto& names = ctx.Types().EnumNames(type);
    auto list = [&] {
        std::string all;
        for (const auto& [name, value] : names) all += (all.empty() ? "" : ", ") + name;
        return all;
    };
    if (v.is_string()) {
        for (const auto& [name, value] : names)
            if (name == v.get_ref<const std::string&>())
                return value;
        if (names.empty())
            ctx.Error(path, DisplayName(type, ctx) + " has no value names; write its number instead of " +
                                Shown(v));
        else
            ctx.Error(path, Shown(v) + " is not a value of " + DisplayName(type, ctx) + " (" + list() + ")");
        return std::nullopt;
    }
    if (!v.is_number()) {
        Expected(v, path, ctx, "a value name or number of " + DisplayName(type, ctx));
        return std::nullopt;
    }
    auto n = ReadInteger(v, path, ctx, min, max);
    if (!n)
        return std::nullopt;
    if (names.empty())
        return n;
    for (const auto& [name, value] : names)
        if (value == *n)
            return n;
    ctx.Error(path, Shown(v) + " is not a value of " + DisplayName(type, ctx) + " (" + list() + ")");
    return std::nullopt;
}

std::optional<ObjectAddress> ReadObjectRef(const json& v, const std::string& path, LoadContext& ctx) {
    if (v.is_null())
        return ObjectAddress{};
    const json* ref = RefPath(v, path, ctx, false);
    if (!ref)
        return std::nullopt;
    return ctx.FindObject(path + "/ref", ref->get_ref<const std::string&>());
}

std::optional<ComponentTarget> ReadComponentRef(const json& v, const std::string& path, LoadContext& ctx,
                                                const std::function<bool(const RecordType&)>& accepts,
                                                std::type_index wanted) {
    if (v.is_null())
        return ComponentTarget{{}, -1};
    const json* ref = RefPath(v, path, ctx, true);
    if (!ref)
        return std::nullopt;
    const std::string& objectPath = ref->get_ref<const std::string&>();
    auto object = ctx.FindObject(path + "/ref", objectPath);
    if (!object)
        return std::nullopt;
    std::vector<const RecordType*> types = ctx.ComponentTypes(*object);

    const RecordType* named = nullptr;
    if (auto it = v.find("component"); it != v.end()) {
        if (!it->is_string()) {
            Expected(*it, path + "/component", ctx, "a component type name");
            return std::nullopt;
        }
        named = ctx.Types().Find(it->get_ref<const std::string&>());
        if (!named || !named->IsComponent()) {
            ctx.Error(path + "/component", "unknown component type " + Shown(*it));
            return std::nullopt;
        }
        if (!accepts(*named)) {
            ctx.Error(path + "/component", named->Name() + " is not a " + DisplayName(wanted, ctx));
            return std::nullopt;
        }
    }
    for (size_t i = 0; i < types.size(); ++i)
        if (named ? types[i] == named : accepts(*types[i]))
            return ComponentTarget{*object, static_cast<int>(i)};
    ctx.Error(path + "/ref", "object \"" + objectPath + "\" has no " +
                                 (named ? named->Name() : DisplayName(wanted, ctx)) + " component");
    return std::nullopt;
}

void ReportUnregistered(const std::string& path, LoadContext& ctx, std::type_index type) {
    ctx.Error(path, "type " + DisplayName(type, ctx) + " has no registered fields");
}

void ReportKind(const json& v, const std::string& path, LoadContext& ctx, std::string_view expected) {
    Expected(v, path, ctx, expected);
}

}  // namespace detail::fields
}  // namespace platform
