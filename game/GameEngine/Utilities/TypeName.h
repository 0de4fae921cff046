// Type names as the game's log lines print them: "GameEngine.Gameplay.BaseGameManager" (full) and
// "BaseGameManager" (short).
#pragma once

#include <string>
#include <typeinfo>

namespace GameEngine::Utilities {

/// The C++ type name with its namespaces joined by dots ("GameEngine.Gameplay.BaseGameManager").
/// Template arguments keep their own (dotted) names: "GameEngine.Infrastracture.Types.Value<int>".
std::string FullTypeName(const std::type_info& type);
/// The class name without namespaces ("BaseGameManager"); template arguments are kept.
std::string ShortTypeName(const std::type_info& type);

/// Full name of T, computed once per type. Any thread.
template <class T>
const std::string& FullTypeName() {
    static const std::string name = FullTypeName(typeid(T));
    return name;
}

/// Short name of T, computed once per type. Any thread.
template <class T>
const std::string& ShortTypeName() {
    static const std::string name = ShortTypeName(typeid(T));
    return name;
}

}  // namespace GameEngine::Utilities
