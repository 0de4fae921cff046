// Content names the rendering components in templates; each must be registered with its fields.
#include <gtest/gtest.h>

#include <algorithm>

#include "platform/registry.h"
#include "platform/render.h"
#include "platform_types.h"

namespace platform {
namespace {

// Looks up each component by its registered name and checks that the listed field names are among
// those it reports, then does the same for one mesh kind in the enum table. Extra registered
// fields pass, so the lists need not be complete, but renaming a listed field fails here.
TEST(RenderRegistration, ComponentsAreNamedWithTheirFields) {
    struct Case {
        const char* type;
        std::vector<const char*> fields;
    } cases[] = {
        {"MeshRenderer", {"kind", "size", "center", "material"}},
        {"Material", {"color", "unlit", "stripeColor", "stripeWidth"}},
        {"Light", {"color", "intensity", "ambient"}},
        {"BlobShadow", {"width", "length", "opacity"}},
        {"Camera", {"fieldOfView", "clearToSky", "cullingMask"}},
        {"VirtualCamera", {"priority", "follow", "lookAt", "followOffset", "positionDamping"}},
        {"CameraBrain", {"blendSeconds"}},
        {"ParticleSystem", {"maxParticles", "emissionRate", "startLifetime", "randomSeed"}},
        {"TextLabel", {"text", "color", "size", "faceCamera"}},
    };
    const auto types = testsupport::PlatformTypes();
    for (const Case& c : cases) {
        const RecordType* type = types->Find(c.type);
        // Stops the whole test on an unknown type, since the pointer is used next; a missing field
        // lets the loop go on.
        ASSERT_NE(type, nullptr) << c.type;
        std::vector<std::string> names = type->FieldNames();
        // Compares std::string with const char*, so the match is by content, not by address.
        for (const char* f : c.fields)
            EXPECT_NE(std::find(names.begin(), names.end(), f), names.end()) << c.type << "." << f;
    }
    const auto& kinds = types->EnumNames(typeid(MeshKind));
    EXPECT_NE(std::find_if(kinds.begin(), kinds.end(), [](const auto& k) { return k.first == "Wedge"; }),
              kinds.end());
}

}  // namespace
}  // namespace platform
