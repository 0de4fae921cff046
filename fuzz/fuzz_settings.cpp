// Feeds arbitrary bytes to the small loaders of outside data that are not templates: the physics
// project settings and the nickname list (a bare JSON array read through the JSON helper).
#include <cstddef>
#include <cstdint>
#include <string>
#include <string_view>

#include "GameEngine/Utilities/JsonHelper.h"
#include "platform/log.h"
#include "platform/physics.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    static const bool quiet = [] {
        platform::log::SetConsoleLevel(platform::LogLevel::Off);
        return true;
    }();
    (void)quiet;
    std::string_view text(reinterpret_cast<const char*>(data), size);
    platform::PhysicsSettings settings = platform::PhysicsSettings::Parse(text, "fuzz.json");
    for (int a = 0; a < platform::LayerCount; ++a) (void)settings.layers.Mask(a);
    using GameEngine::Utilities::JsonHelper;
    (void)JsonHelper::FromJson<std::string>(JsonHelper::FixJson(text));
    return 0;
}
