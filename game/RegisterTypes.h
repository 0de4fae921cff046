// Registration of the game's types with the platform's type registry.
#pragma once

namespace platform {
class TypeRegistry;
}

/// Registers every component, record and enum type of the game that content may name. The app and the
/// game's test fixtures call it, after platform::RegisterTypes, before they create the engine.
void RegisterTypes(platform::TypeRegistry& types);
