// Template names and fields of the rendering, camera, particle and text components.
#include "platform/camera.h"
#include "platform/particles.h"
#include "platform/registry.h"
#include "platform/render.h"
#include "platform/text.h"

namespace platform {

HOLDRACE_ENUM(MeshKind, "MeshKind") {
    r.Value("Box", MeshKind::Box);
    r.Value("Cylinder", MeshKind::Cylinder);
    r.Value("Sphere", MeshKind::Sphere);
    r.Value("Plane", MeshKind::Plane);
    r.Value("Wedge", MeshKind::Wedge);
    r.Value("Custom", MeshKind::Custom);
}

HOLDRACE_RECORD(Material, "Material") {
    r.Field("color", &Material::color);
    r.Field("unlit", &Material::unlit);
    r.Field("stripeColor", &Material::stripeColor);
    r.Field("stripeWidth", &Material::stripeWidth);
}

HOLDRACE_COMPONENT(MeshRenderer, "MeshRenderer") {
    r.Field("kind", &MeshRenderer::kind);
    r.Field("size", &MeshRenderer::size);
    r.Field("center", &MeshRenderer::center);
    r.Field("material", &MeshRenderer::material);
}

HOLDRACE_COMPONENT(Light, "Light") {
    r.Field("color", &Light::color);
    r.Field("intensity", &Light::intensity);
    r.Field("ambient", &Light::ambient);
}

HOLDRACE_COMPONENT(BlobShadow, "BlobShadow") {
    r.Field("width", &BlobShadow::width);
    r.Field("length", &BlobShadow::length);
    r.Field("heightOffset", &BlobShadow::heightOffset);
    r.Field("opacity", &BlobShadow::opacity);
}

HOLDRACE_COMPONENT(Camera, "Camera") {
    r.Field("fieldOfView", &Camera::fieldOfView);
    r.Field("nearClip", &Camera::nearClip);
    r.Field("farClip", &Camera::farClip);
    r.Field("clearToSky", &Camera::clearToSky);
    r.Field("backgroundColor", &Camera::backgroundColor);
    r.Field("depth", &Camera::depth);
    r.Field("cullingMask", &Camera::cullingMask);
}

HOLDRACE_COMPONENT(VirtualCamera, "VirtualCamera") {
    r.Field("priority", &VirtualCamera::priority);
    r.Field("follow", &VirtualCamera::follow);
    r.Field("lookAt", &VirtualCamera::lookAt);
    r.Field("followOffset", &VirtualCamera::followOffset);
    r.Field("followInTargetSpace", &VirtualCamera::followInTargetSpace);
    r.Field("lookAtOffset", &VirtualCamera::lookAtOffset);
    r.Field("positionDamping", &VirtualCamera::positionDamping);
    r.Field("rotationDamping", &VirtualCamera::rotationDamping);
    r.Field("fieldOfView", &VirtualCamera::fieldOfView);
}

HOLDRACE_COMPONENT(CameraBrain, "CameraBrain") {
    r.Field("blendSeconds", &CameraBrain::blendSeconds);
}

HOLDRACE_COMPONENT(ParticleSystem, "ParticleSystem") {
    r.Field("maxParticles", &ParticleSystem::maxParticles);
    r.Field("emissionRate", &ParticleSystem::emissionRate);
    r.Field("startLifetime", &ParticleSystem::startLifetime);
    r.Field("startSpeed", &ParticleSystem::startSpeed);
    r.Field("startSize", &ParticleSystem::startSize);
    r.Field("endSizeScale", &ParticleSystem::endSizeScale);
    r.Field("startColor", &ParticleSystem::startColor);
    r.Field("endColor", &ParticleSystem::endColor);
    r.Field("gravity", &ParticleSystem::gravity);
    r.Field("coneAngle", &ParticleSystem::coneAngle);
    r.Field("radius", &ParticleSystem::radius);
    r.Field("worldSpace", &ParticleSystem::worldSpace);
    r.Field("playOnEnable", &ParticleSystem::playOnEnable);
    r.Field("randomSeed", &ParticleSystem::randomSeed);
}

HOLDRACE_COMPONENT(TextLabel, "TextLabel") {
    r.Field("text", &TextLabel::text);
    r.Field("color", &TextLabel::color);
    r.Field("size", &TextLabel::size);
    r.Field("outlineColor", &TextLabel::outlineColor);
    r.Field("outlineWidth", &TextLabel::outlineWidth);
    r.Field("faceCamera", &TextLabel::faceCamera);
    r.Field("minScreenHeight", &TextLabel::minScreenHeight);
}

}  // namespace platform
