// Template names and fields of the physics components.
#include "platform/physics.h"
#include "platform/registry.h"
#include "platform/vehicle.h"
#include "resources/type_registration.h"

namespace platform {

// Ties the names used in templates to the members of the physics components. Each chain registers
// one type and maps strings to member pointers, so renaming a C++ member leaves templates working
// as long as its string stays the same. Values are not range-checked here; for shapes and bodies
// that happens when BuildShape and ApplyBodyParams read them.
void RegisterPhysicsTypes(TypeRegistry& types) {
    types.RegisterComponent<Collider>("Collider")
        .Field("center", &Collider::center)
        .Field("isTrigger", &Collider::isTrigger);

    // Naming Collider as the base brings in center and isTrigger, so the shape types list just
    // their own fields.
    types.RegisterComponent<BoxCollider>("BoxCollider").Base<Collider>().Field("size", &BoxCollider::size);

    types.RegisterComponent<SphereCollider>("SphereCollider")
        .Base<Collider>()
        .Field("radius", &SphereCollider::radius);

    // Direction is a plain integer for the axis: 0 is X, 1 is Y, 2 is Z. Height is the full
    // length, caps included.
    types.RegisterComponent<CapsuleCollider>("CapsuleCollider")
        .Base<Collider>()
        .Field("radius", &CapsuleCollider::radius)
        .Field("height", &CapsuleCollider::height)
        .Field("direction", &CapsuleCollider::direction);

    // Triangles is a flat list of vertex indices, three per triangle, so a quad made of two
    // triangles needs six.
    types.RegisterComponent<MeshCollider>("MeshCollider")
        .Base<Collider>()
        .Field("vertices", &MeshCollider::vertices)
        .Field("triangles", &MeshCollider::triangles);

    // Drag and angularDrag are decay rates per second, not fractions, so values above 1 are valid.
    // The centre of mass is in the body's local space, before scale.
    types.RegisterComponent<Rigidbody>("Rigidbody")
        .Field("mass", &Rigidbody::mass)
        .Field("drag", &Rigidbody::drag)
        .Field("angularDrag", &Rigidbody::angularDrag)
        .Field("useGravity", &Rigidbody::useGravity)
        .Field("isKinematic", &Rigidbody::isKinematic)
        .Field("centerOfMass", &Rigidbody::centerOfMass);

    // Registers the names for the values that the driveType field below can take.
    types.RegisterEnum<DriveType>("DriveType")
        .Value("FrontWheelDrive", DriveType::FrontWheelDrive)
        .Value("RearWheelDrive", DriveType::RearWheelDrive)
        .Value("FourWheelDrive", DriveType::FourWheelDrive);

    types.RegisterComponent<VehicleController>("VehicleController")
        .Field("wheelPositions", &VehicleController::wheelPositions)
        .Field("steeredWheels", &VehicleController::steeredWheels)
        .Field("driveType", &VehicleController::driveType)
        .Field("wheelRadius", &VehicleController::wheelRadius)
        .Field("suspensionRestLength", &VehicleController::suspensionRestLength)
        .Field("suspensionTravel", &VehicleController::suspensionTravel)
        .Field("suspensionStiffness", &VehicleController::suspensionStiffness)
        .Field("suspensionDamping", &VehicleController::suspensionDamping)
        .Field("suspensionRelaxation", &VehicleController::suspensionRelaxation)
        .Field("frictionSlip", &VehicleController::frictionSlip)
        .Field("rollInfluence", &VehicleController::rollInfluence)
        .Field("engineTorque", &VehicleController::engineTorque)
        .Field("reverseTorque", &VehicleController::reverseTorque)
        .Field("brakeTorque", &VehicleController::brakeTorque)
        .Field("handbrakeTorque", &VehicleController::handbrakeTorque)
        .Field("maxSteerAngle", &VehicleController::maxSteerAngle)
        .Field("steerAngleAtTopSpeed", &VehicleController::steerAngleAtTopSpeed)
        .Field("topSpeed", &VehicleController::topSpeed)
        .Field("reverseTopSpeed", &VehicleController::reverseTopSpeed);
}

}  // namespace platform
