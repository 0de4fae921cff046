// Template names and fields of the rendering, camera, particle and text components.
#include "platform/camera.h"
#include "platform/particles.h"
#include "platform/registry.h"
#include "platform/render.h"
#include "platform/text.h"
#include "resources/type_registration.h"

namespace platform {

// Each string is tied to its C++ member only on its own line. Renaming a member leaves the
// template name alone, while changing a string changes what templates must say. A member not
// listed, such as Camera's targetTexture, gets no name here.
void RegisterRenderTypes(TypeRegistry& types) {
    // Enumerators are paired with their names one by one, so reordering the enum does not alter
    // the text. MeshKind and Material are registered ahead of MeshRenderer, which has a kind and a
    // material field; keep that order.
    types.RegisterEnum<MeshKind>("MeshKind")
        .Value("Box", MeshKind::Box)
        .Value("Cylinder", MeshKind::Cylinder)
        .Value("Sphere", MeshKind::Sphere)
        .Value("Plane", MeshKind::Plane)
        .Value("Wedge", MeshKind::Wedge)
        .Value("Custom", MeshKind::Custom);

    // Registered as a record, not a component: it is a value held in another type's field.
    types.RegisterRecord<Material>("Material")
        .Field("color", &Material::color)
        .Field("unlit", &Material::unlit)
        .Field("stripeColor", &Material::stripeColor)
        .Field("stripeWidth", &Material::stripeWidth);

    types.RegisterComponent<MeshRenderer>("MeshRenderer")
        .Field("kind", &MeshRenderer::kind)
        .Field("size", &MeshRenderer::size)
        .Field("center", &MeshRenderer::center)
        .Field("material", &MeshRenderer::material);

    types.RegisterComponent<Light>("Light")
        .Field("color", &Light::color)
        .Field("intensity", &Light::intensity)
        .Field("ambient", &Light::ambient);

    types.RegisterComponent<BlobShadow>("BlobShadow")
        .Field("width", &BlobShadow::width)
        .Field("length", &BlobShadow::length)
        .Field("heightOffset", &BlobShadow::heightOffset)
        .Field("opacity", &BlobShadow::opacity);

    // Values are taken as given here and bounded when drawing: MakeView keeps the field of view
    // within 1 to 179 degrees, nearClip at 0.001 or more, and farClip at least 0.01 beyond it.
    // Cameras with a lower depth draw first.
    types.RegisterComponent<Camera>("Camera")
        .Field("fieldOfView", &Camera::fieldOfView)
        .Field("nearClip", &Camera::nearClip)
        .Field("farClip", &Camera::farClip)
        .Field("clearToSky", &Camera::clearToSky)
        .Field("backgroundColor", &Camera::backgroundColor)
        .Field("depth", &Camera::depth)
        .Field("cullingMask", &Camera::cullingMask);

    // Field names belong to the type whose chain they are on, so fieldOfView can appear both here
    // and on Camera.
    types.RegisterComponent<VirtualCamera>("VirtualCamera")
        .Field("priority", &VirtualCamera::priority)
        .Field("follow", &VirtualCamera::follow)
        .Field("lookAt", &VirtualCamera::lookAt)
        .Field("followOffset", &VirtualCamera::followOffset)
        .Field("followInTargetSpace", &VirtualCamera::followInTargetSpace)
        .Field("lookAtOffset", &VirtualCamera::lookAtOffset)
        .Field("positionDamping", &VirtualCamera::positionDamping)
        .Field("rotationDamping", &VirtualCamera::rotationDamping)
        .Field("fieldOfView", &VirtualCamera::fieldOfView);

    types.RegisterComponent<CameraBrain>("CameraBrain").Field("blendSeconds", &CameraBrain::blendSeconds);

    // ParticleSystem bounds these when it uses them: coneAngle to 0 to 180, startLifetime to at
    // least 0.001, and a negative cap, rate, radius or size to zero. Lifetime, speed and size are
    // stamped on a particle at spawn, so later changes affect new ones only; the colours,
    // endSizeScale and gravity act on living particles too.
    types.RegisterComponent<ParticleSystem>("ParticleSystem")
        .Field("maxParticles", &ParticleSystem::maxParticles)
        .Field("emissionRate", &ParticleSystem::emissionRate)
        .Field("startLifetime", &ParticleSystem::startLifetime)
        .Field("startSpeed", &ParticleSystem::startSpeed)
        .Field("startSize", &ParticleSystem::startSize)
        .Field("endSizeScale", &ParticleSystem::endSizeScale)
        .Field("startColor", &ParticleSystem::startColor)
        .Field("endColor", &ParticleSystem::endColor)
        .Field("gravity", &ParticleSystem::gravity)
        .Field("coneAngle", &ParticleSystem::coneAngle)
        .Field("radius", &ParticleSystem::radius)
        .Field("worldSpace", &ParticleSystem::worldSpace)
        .Field("playOnEnable", &ParticleSystem::playOnEnable)
        .Field("randomSeed", &ParticleSystem::randomSeed);

    // The color and size fields are TextLabel's own, separate from those of the same name above.
    types.RegisterComponent<TextLabel>("TextLabel")
        .Field("text", &TextLabel::text)
        .Field("color", &TextLabel::color)
        .Field("size", &TextLabel::size)
        .Field("outlineColor", &TextLabel::outlineColor)
        .Field("outlineWidth", &TextLabel::outlineWidth)
        .Field("faceCamera", &TextLabel::faceCamera)
        .Field("minScreenHeight", &TextLabel::minScreenHeight)
        .Field("maxScreenHeight", &TextLabel::maxScreenHeight)
        .Field("hideNearerThan", &TextLabel::hideNearerThan)
        .Field("keepBehind", &TextLabel::keepBehind)
        .Field("behindMargin", &TextLabel::behindMargin)
        .Field("fadeDistance", &TextLabel::fadeDistance);
}

}  // namespace platform
