// The type registry the game's tests hand their engines: the platform's and the game's types, registered
// as the app registers them.
#pragma once

#include <memory>

#include "RegisterTypes.h"
#include "platform/registry.h"

namespace gametest {

/// A new registry holding every platform and game type.
inline std::shared_ptr<const platform::TypeRegistry> GameTypes() {
    auto types = std::make_shared<platform::TypeRegistry>();
    platform::RegisterTypes(*types);
    ::RegisterTypes(*types);
    return types;
}

}  // namespace gametest
