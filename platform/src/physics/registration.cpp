// Template names and fields of the physics components.
#include "platform/physics.h"
#include "platform/registry.h"
#include "platform/vehicle.h"

namespace platform {

HOLDRACE_COMPONENT(Collider, "Collider") {
    r.Field("center", &Collider::center);
    r.Field("isTrigger", &Collider::isTrigger);
}

HOLDRACE_COMPONENT(BoxCollider, "BoxCollider") {
    r.Base<Collider>();
    r.Field("size", &BoxCollider::size);
}

HOLDRACE_COMPONENT(SphereCollider, "SphereCollider") {
    r.Base<Collider>();
    r.Field("radius", &SphereCollider::radius);
}

HOLDRACE_COMPONENT(CapsuleCollider, "CapsuleCollider") {
    r.Base<Collider>();
    r.Field("radius", &CapsuleCollider::radius);
    r.Field("height", &CapsuleCollider::height);
    r.Field("direction", &CapsuleCollider::direction);
}

HOLDRACE_COMPONENT(MeshCollider, "MeshCollider") {
    r.Base<Collider>();
    r.Field("vertices", &MeshCollider::vertices);
    r.Field("triangles", &MeshCollider::triangles);
}

HOLDRACE_COMPONENT(Rigidbody, "Rigidbody") {
    r.Field("mass", &Rigidbody::mass);
    r.Field("drag", &Rigidbody::drag);
    r.Field("angularDrag", &Rigidbody::angularDrag);
    r.Field("useGravity", &Rigidbody::useGravity);
    r.Field("isKinematic", &Rigidbody::isKinematic);
    r.Field("centerOfMass", &Rigidbody::centerOfMass);
}

HOLDRACE_ENUM(DriveType, "DriveType") {
    r.Value("FrontWheelDrive", DriveType::FrontWheelDrive);
    r.Value("RearWheelDrive", DriveType::RearWheelDrive);
    r.Value("FourWheelDrive", DriveType::FourWheelDrive);
}

HOLDRACE_COMPONENT(VehicleController, "VehicleController") {
    r.Field("wheelPositions", &VehicleController::wheelPositions);
    r.Field("steeredWheels", &VehicleController::steeredWheels);
    r.Field("driveType", &VehicleController::driveType);
    r.Field("wheelRadius", &VehicleController::wheelRadius);
    r.Field("suspensionRestLength", &VehicleController::suspensionRestLength);
    r.Field("suspensionTravel", &VehicleController::suspensionTravel);
    r.Field("suspensionStiffness", &VehicleController::suspensionStiffness);
    r.Field("suspensionDamping", &VehicleController::suspensionDamping);
    r.Field("suspensionRelaxation", &VehicleController::suspensionRelaxation);
    r.Field("frictionSlip", &VehicleController::frictionSlip);
    r.Field("rollInfluence", &VehicleController::rollInfluence);
    r.Field("engineTorque", &VehicleController::engineTorque);
    r.Field("reverseTorque", &VehicleController::reverseTorque);
    r.Field("brakeTorque", &VehicleController::brakeTorque);
    r.Field("handbrakeTorque", &VehicleController::handbrakeTorque);
    r.Field("maxSteerAngle", &VehicleController::maxSteerAngle);
    r.Field("steerAngleAtTopSpeed", &VehicleController::steerAngleAtTopSpeed);
    r.Field("topSpeed", &VehicleController::topSpeed);
    r.Field("reverseTopSpeed", &VehicleController::reverseTopSpeed);
}

}  // namespace platform
