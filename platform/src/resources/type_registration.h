// The platform's types, one registration function per module; RegisterTypes (registry.cpp) calls them all.
#pragma once

namespace platform {

class TypeRegistry;

/// Colliders, the rigid body, the vehicle controller and its drive types (physics/registration.cpp).
void RegisterPhysicsTypes(TypeRegistry& types);
/// Meshes, materials, lights, shadows, cameras, particles and text labels (render/registration.cpp).
void RegisterRenderTypes(TypeRegistry& types);
/// Easing curves, loop types and the tween animation component (tween/registration.cpp).
void RegisterTweenTypes(TypeRegistry& types);
/// The UI canvas: layout, graphics, controls, sprites and fonts, and the operations UI templates bind
/// (ui/registration.cpp).
void RegisterUiTypes(TypeRegistry& types);

}  // namespace platform
