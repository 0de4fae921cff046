// Readers of plain field values and in-template references. Each reports its own load error.
#include <cxxabi.h>
#include <cmath>

#include <algorithm>
#include <array>
#include <cstdlib>

#include "platform/detail/field_reader.h"
#include "platform/log.h"
#include "resources/template_data.h"

namespace platform {

namespace {

using nlohmann::json;

// The offending value as it appears in the file, cut short so one bad blob cannot flood the log.
std::string Shown(const json& v) {
    // Writing the value out recurses once per level; a deeply nested value is only summarised.
    constexpr size_t MaxLevels = 8;
    // The walk keeps its own stack instead of calling itself, so it stays flat however deep the
    // value goes. The outermost value is level 1, and only arrays and objects count: a number
    // sitting inside eight nested arrays is still written out, while a ninth nested array makes
    // the whole value show as "[...]" or "{...}", whichever the outermost one is.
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
    // Written on one line. The replace handler matters because strings may hold invalid UTF-8, for
    // which dump would otherwise throw in the middle of reporting an error.
    std::string text = v.dump(-1, ' ', false, json::error_handler_t::replace);
    constexpr size_t Max = 60;
    if (text.size() > Max)
        text = text.substr(0, Max) + "...";
    return text;
}

// Common wording for a value of the wrong shape. It only reports; the caller still has to return
// its own nullopt or nullptr.
void Expected(const json& v, const std::string& path, LoadContext& ctx, std::string_view what) {
    ctx.Error(path, "expected " + std::string(what) + ", got " + Shown(v));
}

// Prefers the name the type was registered under, since that is what template authors write; an
// unregistered type falls back to its demangled C++ name, or to the raw type_info name if
// demangling fails.
std::string DisplayName(std::type_index type, const LoadContext& ctx) {
    if (auto name = ctx.Types().NameOf(type); !name.empty())
        return std::string(name);
    int status = 0;
    // With a null buffer passed in, __cxa_demangle allocates the result with malloc, so it must be
    // copied into the string before being released with free. On failure the pointer is null,
    // which free accepts.
    char* demangled = abi::__cxa_demangle(type.name(), nullptr, nullptr, &status);
    std::string name = status == 0 && demangled ? demangled : type.name();
    std::free(demangled);
    return name;
}

// The "ref" member of a reference object, checking that nothing unexpected sits beside it.
const json* RefPath(const json& v, const std::string& path, LoadContext& ctx, bool allowComponent) {
    // The contains test has to pass before v["ref"] is read below, because operator[] on a const
    // json object requires the key to exist.
    if (!v.is_object() || !v.contains("ref")) {
        Expected(v, path, ctx,
                 allowComponent ? "a reference {\"ref\": path}" : "an object reference {\"ref\": path}");
        return nullptr;
    }
    // With allowComponent the "component" member is let through here without a look at its value;
    // ReadComponentRef checks that it is a string naming a suitable type.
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
    // Points into v, so it is valid only while v is alive and unchanged.
    return &ref;
}

// Limits the value to what a float can hold, so the narrowing cast cannot overflow. Tighter bounds
// are left to the callers: Coordinates applies MaxCoordinate and ReadColor applies 0...1.
std::optional<float> ChannelOrCoordinate(const json& v, const std::string& path, LoadContext& ctx) {
    auto d = detail::fields::ReadNumber(v, path, ctx, std::numeric_limits<float>::max());
    if (!d)
        return std::nullopt;
    return static_cast<float>(*d);
}

// `N` numbers within 100 km each (positions, sizes, angles), as an array; nullopt after reporting.
template <size_t N>
std::optional<std::array<float, N>> Coordinates(const json& v, const std::string& path, LoadContext& ctx,
                                                std::string_view what) {
    // The length must match exactly; a vector with a missing or extra number is rejected, not
    // padded or cut.
    if (!v.is_array() || v.size() != N) {
        Expected(v, path, ctx, what);
        return std::nullopt;
    }
    std::array<float, N> out;
    for (size_t i = 0; i < N; ++i) {
        // Errors name the element and not just the array: a bad second number of a field at "p" is
        // reported at "p/1".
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
    return out;
}

// Shared by ReadVector3 and ReadRotation, which differ only in the wording of `what` and in what
// they build from the three numbers.
std::optional<Vector3> ThreeNumbers(const json& v, const std::string& path, LoadContext& ctx,
                                    std::string_view what) {
    auto n = Coordinates<3>(v, path, ctx, what);
    if (!n)
        return std::nullopt;
    return Vector3{(*n)[0], (*n)[1], (*n)[2]};
}

// Value of one hex digit in either case, or -1 for any other character, which ReadColor takes as a
// malformed colour.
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

// Accepts a whole number in min...max, both ends included. Bounds and value are compared as long
// double so that signed, unsigned and floating-point input share one range check, made before the
// cast to long long.
std::optional<long long> ReadInteger(const json& v, const std::string& path, LoadContext& ctx,
                                     long double min, long double max) {
    // Values travel as long long; the largest unsigned 64-bit values are out of reach on purpose.
    max = std::min(max, static_cast<long double>(std::numeric_limits<long long>::max()));
    long double n;
    // Unsigned must be tested first, because is_number_integer is also true for unsigned values.
    // Read as long long, 18446744073709551615 would turn into -1 and could pass the range check;
    // read as unsigned it stays large and is refused.
    if (v.is_number_unsigned()) {
        n = static_cast<long double>(v.get<unsigned long long>());
    } else if (v.is_number_integer()) {
        n = static_cast<long double>(v.get<long long>());
    } else if (v.is_number_float() && std::floor(v.get<double>()) == v.get<double>()) {
        // A fraction such as 3.5 differs from its floor and falls to the error below, while a huge
        // whole value such as 1e300 gets through here and is stopped by the range check.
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

// Accepts integers and fractions alike, as long as the value is finite and its magnitude does not
// exceed `limit`; the limit itself is allowed.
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

// Strings only: numbers and booleans are not converted to text. The result is a copy, independent
// of the json value.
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

std::optional<Vector2> ReadVector2(const json& v, const std::string& path, LoadContext& ctx) {
    auto n = Coordinates<2>(v, path, ctx, "a vector [x, y]");
    if (!n)
        return std::nullopt;
    return Vector2{(*n)[0], (*n)[1]};
}

// The three angles pass the same MaxCoordinate check as positions, then become a quaternion;
// nothing wraps them into one turn first.
std::optional<Quaternion> ReadRotation(const json& v, const std::string& path, LoadContext& ctx) {
    auto e = ThreeNumbers(v, path, ctx, "Euler angles in degrees [x, y, z]");
    if (!e)
        return std::nullopt;
    return Quaternion::Euler(*e);
}

// Takes either a hex string or an array of three or four channels. Alpha may be left out in both
// forms and then means opaque: 255 in the byte form, 1 in the float form.
std::optional<Color> ReadColor(const json& v, const std::string& path, LoadContext& ctx) {
    if (v.is_string()) {
        const std::string& s = v.get_ref<const std::string&>();
        // Only lengths 7 and 9 pass, which leaves an even number of digits after '#'; that is what
        // keeps s[i + 1] inside the string in the loop below.
        bool ok = (s.size() == 7 || s.size() == 9) && s[0] == '#';
        int bytes[4] = {0, 0, 0, 255};
        for (size_t i = 1; ok && i < s.size(); i += 2) {
            int hi = HexDigit(s[i]), lo = HexDigit(s[i + 1]);
            ok = hi >= 0 && lo >= 0;
            // i runs 1, 3, 5, 7, so i / 2 gives slots 0 to 3. "#FF8000" fills 255, 128, 0 and
            // keeps the preset alpha of 255. After a bad digit the stored number is meaningless,
            // but ok is then false and the function returns before using it.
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
        // Channels outside the range are an error, not clamped, so a colour written as 0...255 by
        // mistake is reported instead of turning white.
        if (*f < 0.0f || *f > 1.0f) {
            ctx.Error(at, "colour channel " + Shown(v[i]) + " is outside 0...1");
            return std::nullopt;
        }
        c[i] = *f;
    }
    return Color{c[0], c[1], c[2], c[3]};
}

// A value may be given by name or by number. When the type has registered names, a number must
// equal one of their values: with names for 1 and 2 only, 3 is refused even if it lies in
// min...max. Without names, any integer in min...max is accepted.
std::optional<long long> ReadEnum(const json& v, const std::string& path, LoadContext& ctx,
                                  std::type_index type, long double min, long double max) {
    const auto& names = ctx.Types().EnumNames(type);
    auto list = [&] {
        std::string all;
        for (const auto& [name, value] : names) all += (all.empty() ? "" : ", ") + name;
        return all;
    };
    if (v.is_string()) {
        // The match is exact, including case, and gives the registered value directly; min and max
        // are applied to numbers only.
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
    // Going through ReadInteger means 2.0 is accepted as 2, while 2.5 is reported as not an
    // integer.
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

// An explicit null is a valid empty reference and gives a default ObjectAddress; nullopt means the
// read failed. Callers must keep the two apart.
std::optional<ObjectAddress> ReadObjectRef(const json& v, const std::string& path, LoadContext& ctx) {
    if (v.is_null())
        return ObjectAddress{};
    const json* ref = RefPath(v, path, ctx, false);
    if (!ref)
        return std::nullopt;
    return ctx.FindObject(path + "/ref", ref->get_ref<const std::string&>());
}

// Finds the component on the referenced object and returns its position in the object's component
// list. Null gives index -1, meaning no target, as opposed to nullopt for a failed read. `accepts`
// decides which types fit the field; `wanted` is used only to name the type in errors.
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
    // A target's index is a position in this list. ResolveBoundCalls later hands such an index to
    // ComponentAt, so both must number an object's components in the same order.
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
        // Tested before the object's components are searched, so naming a type that can never fit
        // the field is reported as such and not as a missing component.
        if (!accepts(*named)) {
            ctx.Error(path + "/component", named->Name() + " is not a " + DisplayName(wanted, ctx));
            return std::nullopt;
        }
    }
    // The first match wins. With "component" given, the type must be that very one, and a
    // component of a derived type does not match; without it, the first type that `accepts`
    // approves is taken. For types A, B, B and a field wanting B, the index is 1.
    for (size_t i = 0; i < types.size(); ++i)
        if (named ? types[i] == named : accepts(*types[i]))
            return ComponentTarget{*object, static_cast<int>(i)};
    ctx.Error(path + "/ref", "object \"" + objectPath + "\" has no " +
                                 (named ? named->Name() : DisplayName(wanted, ctx)) + " component");
    return std::nullopt;
}

namespace {

// Comma-separated operation names for the error message, or "none" so that the message still reads
// properly for a type without operations.
std::string OperationList(const RecordType& type, LoadContext& ctx) {
    std::string all;
    for (const std::string& name : ctx.Types().OperationNames(type)) all += (all.empty() ? "" : ", ") + name;
    return all.empty() ? "none" : all;
}

// One {"ref", "component", "operation", "argument"} entry; nullopt after reporting.
std::optional<PreparedCall> ReadOneCall(const json& v, const std::string& path, LoadContext& ctx,
                                        ArgumentKind passed) {
    if (!v.is_object()) {
        Expected(v, path, ctx, "a call {\"ref\": path, \"component\": type, \"operation\": name}");
        return std::nullopt;
    }
    // Unknown members are errors, so a misspelling such as "arguments" is reported instead of
    // silently leaving the call without its argument.
    for (auto it = v.begin(); it != v.end(); ++it)
        if (it.key() != "ref" && it.key() != "component" && it.key() != "operation" &&
            it.key() != "argument") {
            ctx.Error(path + "/" + it.key(), "unexpected member \"" + it.key() + "\" in a call");
            return std::nullopt;
        }
    auto ref = v.find("ref");
    if (ref == v.end() || !ref->is_string()) {
        // A missing "ref" is reported at the call itself and shows the whole entry; a "ref" of the
        // wrong type is reported at path/ref and shows just that value. "operation" below is
        // handled the same way.
        Expected(ref == v.end() ? v : *ref, ref == v.end() ? path : path + "/ref", ctx,
                 ref == v.end() ? "a call with \"ref\" naming its object" : "an object path");
        return std::nullopt;
    }
    auto op = v.find("operation");
    if (op == v.end() || !op->is_string()) {
        Expected(op == v.end() ? v : *op, op == v.end() ? path : path + "/operation", ctx,
                 op == v.end() ? "a call with an \"operation\"" : "an operation name");
        return std::nullopt;
    }
    const std::string& objectPath = ref->get_ref<const std::string&>();
    const std::string& name = op->get_ref<const std::string&>();
    auto object = ctx.FindObject(path + "/ref", objectPath);
    if (!object)
        return std::nullopt;
    std::vector<const RecordType*> types = ctx.ComponentTypes(*object);

    PreparedCall call;
    call.target.object = *object;
    // -1 stands for "not found yet"; the search under "component" relies on it both to stop at the
    // first match and to detect that there was none.
    call.target.index = -1;
    if (auto named = v.find("component"); named != v.end()) {
        if (!named->is_string()) {
            Expected(*named, path + "/component", ctx, "a component type name");
            return std::nullopt;
        }
        const RecordType* type = ctx.Types().Find(named->get_ref<const std::string&>());
        if (!type || !type->IsComponent()) {
            ctx.Error(path + "/component", "unknown component type " + Shown(*named));
            return std::nullopt;
        }
        // Unlike ReadComponentRef, this matches through DerivesFrom, so a call may name a base
        // type and reach a component of a derived type.
        for (size_t i = 0; i < types.size() && call.target.index < 0; ++i)
            if (types[i]->DerivesFrom(*type))
                call.target.index = static_cast<int>(i);
        if (call.target.index < 0) {
            ctx.Error(path + "/ref", "object \"" + objectPath + "\" has no " + type->Name() + " component");
            return std::nullopt;
        }
        // The operation is looked up on the component's own type, not on the one named in the
        // file. Only the first matching component is considered: if it lacks the operation the
        // call fails, even if a later component has it.
        const RecordType& actual = *types[static_cast<size_t>(call.target.index)];
        call.operation = ctx.Types().FindOperation(actual, name);
        if (!call.operation) {
            ctx.Error(path + "/operation", actual.Name() + " has no operation " + Shown(*op) +
                                               " (it has: " + OperationList(actual, ctx) + ")");
            return std::nullopt;
        }
    } else {
        // Without "component", the first component that has the operation is chosen. The
        // assignment in the condition sets operation and index together and ends the loop: if only
        // the second and third components have it, the index is 1.
        for (size_t i = 0; i < types.size() && !call.operation; ++i)
            if ((call.operation = ctx.Types().FindOperation(*types[i], name)))
                call.target.index = static_cast<int>(i);
        if (!call.operation) {
            ctx.Error(path + "/operation",
                      "no component of object \"" + objectPath + "\" has an operation " + Shown(*op));
            return std::nullopt;
        }
    }

    const ArgumentKind takes = call.operation->Argument();
    // A written argument is checked against what the operation takes, and `passed` is not
    // consulted, so an operation taking text can be bound to an event that passes a number. The
    // test is for the key's presence: even a null argument is an error for an operation that takes
    // nothing.
    if (auto arg = v.find("argument"); arg != v.end()) {
        const std::string at = path + "/argument";
        switch (takes) {
            case ArgumentKind::None:
                ctx.Error(at, "operation " + name + " takes nothing; leave \"argument\" out");
                return std::nullopt;
            case ArgumentKind::Text: {
                auto text = ReadString(*arg, at, ctx);
                if (!text)
                    return std::nullopt;
                call.fixed = CallArgument::Of(std::move(*text));
                break;
            }
            case ArgumentKind::Number: {
                // The limit is the largest float, so the cast below cannot overflow.
                auto n = ReadNumber(*arg, at, ctx, std::numeric_limits<float>::max());
                if (!n)
                    return std::nullopt;
                call.fixed = CallArgument::Of(static_cast<float>(*n));
                break;
            }
            case ArgumentKind::Flag: {
                auto b = ReadBool(*arg, at, ctx);
                if (!b)
                    return std::nullopt;
                call.fixed = CallArgument::Of(*b);
                break;
            }
        }
    } else if (takes != ArgumentKind::None && takes != passed) {
        // Reached when no argument is written and the event passes a different kind, for example
        // an operation taking a number on an event that passes nothing. An operation that takes
        // nothing never gets here, so it can be bound to any event.
        ctx.Error(path, "operation " + name + " takes " + std::string(ArgumentKindName(takes)) +
                            " but this event passes " + std::string(ArgumentKindName(passed)) +
                            "; give the call an \"argument\"");
        return std::nullopt;
    }
    return call;
}

}  // namespace

// Null means no calls, a single object means one call, and an array gives its calls in file order.
// nullopt is returned only for a value of another kind.
std::optional<std::vector<PreparedCall>> ReadBoundCalls(const json& v, const std::string& path,
                                                        LoadContext& ctx, ArgumentKind passed) {
    std::vector<PreparedCall> calls;
    if (v.is_null())
        return calls;
    if (v.is_object()) {
        if (auto call = ReadOneCall(v, path, ctx, passed))
            calls.push_back(std::move(*call));
        // If the single call was bad, its error is already reported and the list is empty; the
        // result is still a value, just as for an array whose entries all failed.
        return calls;
    }
    if (!v.is_array()) {
        Expected(v, path, ctx, "a list of calls");
        return std::nullopt;
    }
    // A bad call is reported and left out; the others are still bound.
    for (size_t i = 0; i < v.size(); ++i)
        if (auto call = ReadOneCall(v[i], path + "/" + std::to_string(i), ctx, passed))
            calls.push_back(std::move(*call));
    return calls;
}

// Second step after ReadBoundCalls: turns addresses and indices into handles to live components. A
// call for which ComponentAt gives null is skipped without a report, so the result may be shorter
// than `calls` and positions in the two need not line up. `calls` is left unchanged and can be
// resolved again with another context.
std::vector<BoundCall> ResolveBoundCalls(const std::vector<PreparedCall>& calls, const ApplyContext& ac) {
    std::vector<BoundCall> out;
    out.reserve(calls.size());
    for (const PreparedCall& c : calls)
        if (Component* target = ac.ComponentAt(c.target.object, c.target.index))
            out.push_back({Handle<Component>(target), c.operation, c.fixed});
    return out;
}

void ReportUnregistered(const std::string& path, LoadContext& ctx, std::type_index type) {
    ctx.Error(path, "type " + DisplayName(type, ctx) + " has no registered fields");
}

// Makes the file-local Expected callable from other source files, so their type errors read the
// same as those reported here.
void ReportKind(const json& v, const std::string& path, LoadContext& ctx, std::string_view expected) {
    Expected(v, path, ctx, expected);
}

}  // namespace detail::fields
}  // namespace platform
