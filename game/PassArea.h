// The trigger that tells whether an obstacle's moving part has cleared the road.
#pragma once

#include "Obstacle.h"
#include "platform/handle.h"
#include "platform/physics.h"
#include "platform/scene.h"

/// A trigger volume where an obstacle's moving part rests while the road is clear: any collider
/// entering marks the route past `obstacle` clear, any collider leaving marks it blocked. Entries are
/// not counted: with two colliders inside, the first to leave reports the route blocked.
class PassArea final : public platform::Behaviour {
public:
    /// The obstacle whose canBePassed this area sets.
    platform::Handle<Obstacle> obstacle;

    void OnCreated() override;
    void OnZoneEnter(platform::Collider& other) override;
    void OnZoneExit(platform::Collider& other) override;
};
