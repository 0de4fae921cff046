// A type registry of the platform's own types, for tests that load content without the game.
#pragma once

#include <memory>

#include "platform/registry.h"

namespace testsupport {

/// A new registry holding every platform type: what an engine given no registry uses.
inline std::shared_ptr<const platform::TypeRegistry> PlatformTypes() {
    auto types = std::make_shared<platform::TypeRegistry>();
    platform::RegisterTypes(*types);
    return types;
}

}  // namespace testsupport
