// Camera zones: the player entering or leaving a zone raises or lowers its camera, and a player reset
// inside one lowers it until the next stay.
#include <gtest/gtest.h>

#include "CamerasFixture.h"

namespace present_test {
namespace {

TEST_F(Cameras, ThePlayerEnteringAZoneRaisesItsCameraAtOnceAndLeavingLowersIt) {
    EXPECT_EQ(zoneCamera->LookAt(), &player->GetTransform())
        << "aimed at the player's car at its first frame";

    // The hooks one by one: entering raises the camera, only a stay marks the zone raised.
    platform::Collider& car = *player->Object().GetComponent<platform::Collider>();
    zone->OnZoneEnter(car);
    EXPECT_EQ(zoneCamera->Priority(), VirtualCameraCollider::HighPriority);
    EXPECT_FALSE(zone->IsEnabled());
    zone->OnZoneStay(car);
    EXPECT_TRUE(zone->IsEnabled());
    zone->OnZoneExit(car);
    EXPECT_EQ(zoneCamera->Priority(), VirtualCameraCollider::DefaultPriority);
    EXPECT_FALSE(zone->IsEnabled());

    // The same through the physics world, which reports the enter and the first stay in one step.
    Drive(*player, ZoneCentre);
    EXPECT_EQ(zoneCamera->Priority(), VirtualCameraCollider::HighPriority);
    EXPECT_TRUE(zone->IsEnabled());
    Frames(3);
    EXPECT_EQ(zoneCamera->Priority(), VirtualCameraCollider::HighPriority);

    Drive(*rival, ZoneCentre + Vector3{4, 0, 0});
    Drive(*rival, Outside + Vector3{4, 0, 0});
    EXPECT_EQ(zoneCamera->Priority(), VirtualCameraCollider::HighPriority)
        << "a rival leaving changes nothing";

    Drive(*player, Outside);
    EXPECT_EQ(zoneCamera->Priority(), VirtualCameraCollider::DefaultPriority);
    EXPECT_FALSE(zone->IsEnabled());

    Drive(*rival, ZoneCentre + Vector3{4, 0, 0});
    Frames(2);
    EXPECT_EQ(zoneCamera->Priority(), VirtualCameraCollider::DefaultPriority)
        << "a rival inside changes nothing";
}

TEST_F(Cameras, APlayerResetInsideAZoneLowersItsCameraUntilTheNextStay) {
    Drive(*player, ZoneCentre);
    Frames(1);
    Drive(*rival, ZoneCentre + Vector3{4, 0, 0});
    Game().ResetAgent(*rival);
    EXPECT_EQ(zoneCamera->Priority(), VirtualCameraCollider::HighPriority)
        << "a rival's reset changes nothing";

    Game().ResetAgent(*player);
    EXPECT_EQ(zoneCamera->Priority(), VirtualCameraCollider::DefaultPriority);
    EXPECT_FALSE(zone->IsEnabled());
    Frames(1);
    EXPECT_EQ(zoneCamera->Priority(), VirtualCameraCollider::HighPriority) << "still inside: raised again";
    EXPECT_TRUE(zone->IsEnabled());
}

}  // namespace
}  // namespace present_test
