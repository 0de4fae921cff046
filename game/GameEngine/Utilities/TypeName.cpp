/*
 * Turns the runtime's mangled type names into readable dotted ones in two stages: the name is
 * demangled and the long string type shortened, then each "::" becomes a dot. The short form cuts
 * off the scope between the two stages, because it finds the cut by looking for "::".
 */
#include "GameEngine/Utilities/TypeName.h"

#include <cxxabi.h>

#include <cstdlib>
#include <memory>
#include <string_view>

namespace GameEngine::Utilities {
namespace {

std::string Demangled(const std::type_info& type) {
    int status = 0;
    // The demangler allocates its result with malloc, so it must be released with free. On failure
    // it returns null, and the mangled name is used instead.
    std::unique_ptr<char, void (*)(void*)> text(abi::__cxa_demangle(type.name(), nullptr, nullptr, &status),
                                                std::free);
    std::string name = status == 0 && text ? std::string(text.get()) : std::string(type.name());
    // The text type reads as it is written in code.
    static constexpr std::string_view LongString =
        "std::__cxx11::basic_string<char, std::char_traits<char>, std::allocator<char> >";
    for (size_t at = name.find(LongString); at != std::string::npos; at = name.find(LongString, at))
        name.replace(at, LongString.size(), "std::string");
    return name;
}

std::string Dotted(std::string_view cppName) {
    std::string out;
    out.reserve(cppName.size());
    for (size_t i = 0; i < cppName.size(); ++i) {
        if (cppName[i] == ':' && i + 1 < cppName.size() && cppName[i + 1] == ':') {
            out.push_back('.');
            ++i;
        } else {
            out.push_back(cppName[i]);
        }
    }
    return out;
}

}  // namespace

std::string FullTypeName(const std::type_info& type) {
    return Dotted(Demangled(type));
}

std::string ShortTypeName(const std::type_info& type) {
    const std::string name = Demangled(type);
    // The last "::" outside template arguments and parentheses separates the class from its scope.
    size_t start = 0;
    // In "A::B<C::D>" the first "::" sets start to 3; the second lies at depth 1 and is skipped,
    // so the result is "B<C.D>".
    int depth = 0;
    for (size_t i = 0; i + 1 < name.size(); ++i) {
        char c = name[i];
        if (c == '<' || c == '(')
            ++depth;
        else if (c == '>' || c == ')')
            --depth;
        else if (depth == 0 && c == ':' && name[i + 1] == ':')
            start = i + 2;
    }
    return Dotted(std::string_view(name).substr(start));
}

}  // namespace GameEngine::Utilities
