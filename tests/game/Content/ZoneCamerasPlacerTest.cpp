// Zone cameras placed in the bends of each live level: the test content's level 1 is a rounded
// rectangle (four right-hand corners of 90°, the last one just before the loop closes); level 0 is a wide
// circle without a bend sharp enough.
#include <gtest/gtest.h>

#include <cmath>

#include "Content/ZoneCamerasPlacer.h"
#include "Route/WaypointCircuit.h"
#include "VirtualCameraCollider.h"
#include "present_fixture.h"

namespace present_test {
namespace {

class ZoneCameras : public PresentTest {
protected:
    // The player and the placer are in the scene before the level is created, so the zones appear
    // through the placer's own reaction to the level, without a call to PlaceZones here.
    void SetUp() override {
        Boot();
        player = &AddPlayer();
        placer = &Scene().CreateObject("ZoneCameras").AddComponent<Content::ZoneCamerasPlacer>();
        RunUntilIdle();  // the level is created as the game goes idle
        Frames(1);       // the zones' first frame
    }
    // Looks the level up on every call, because CreateLevel replaces it and a kept reference would
    // go stale. It throws because gtest's ASSERT macros work only in functions that return void.
    Level& LiveLevel() {
        Level* level = Manager<Managers::LevelManager>().CurrentLevel.Get().Get();
        if (!level)
            throw std::logic_error("no live level");
        return *level;
    }
    Route::WaypointCircuit& Circuit() {
        return *LiveLevel().waypointsHolder->Object().GetComponent<Route::WaypointCircuit>();
    }
    // Null when the level has no zones holder; an existing holder without children means that no
    // bend qualified.
    platform::Transform* Zones() { return LiveLevel().GetTransform().Find("CameraZones"); }

    Gameplay::PlayerControl* player = nullptr;
    Content::ZoneCamerasPlacer* placer = nullptr;
};

TEST_F(ZoneCameras, TheSharpBendsAwayFromStartAndFinishGetAZoneOnTheZonesLayer) {
    ASSERT_EQ(LiveLevel().index, 1);
    const std::vector<Content::RouteBend> bends = placer->FindBends(Circuit());
    ASSERT_EQ(bends.size(), 3u) << "the corner just before the loop closes lies too near the finish";
    for (const Content::RouteBend& bend : bends) {
        // Accepts 78 to 102 degrees, as the rounded corners are measured from the route. The sign
        // matters too: a left-hand bend would give a negative turn.
        EXPECT_NEAR(bend.turn, 90, 12) << "a right-hand corner";
        EXPECT_GE(bend.start, placer->routeClearance);
    }

    platform::Transform* zones = Zones();
    ASSERT_NE(zones, nullptr);
    ASSERT_EQ(zones->ChildCount(), 3);
    for (platform::Transform* zone : zones->Children()) {
        platform::SceneObject& object = zone->Object();
        EXPECT_EQ(object.Layer(), 12);
        const auto* box = object.GetComponent<platform::BoxCollider>();
        ASSERT_NE(box, nullptr);
        EXPECT_TRUE(box->isTrigger);
        const auto* collider = object.GetComponent<VirtualCameraCollider>();
        ASSERT_NE(collider, nullptr);
        ASSERT_TRUE(collider->virtualCamera);
        EXPECT_EQ(collider->virtualCamera->Priority(), VirtualCameraCollider::DefaultPriority);
        EXPECT_EQ(collider->virtualCamera->LookAt(), &player->GetTransform());
        EXPECT_GT(collider->virtualCamera->GetTransform().Position().y, 10)
            << "the shot looks down on the bend";
    }
}

TEST_F(ZoneCameras, ThePlayerGoingRoundABendIsFilmedByItsZoneCamera) {
    const std::vector<Content::RouteBend> bends = placer->FindBends(Circuit());
    ASSERT_FALSE(bends.empty());
    const Content::RouteBend& bend = bends.front();
    // Takes the first child to be the zone of the first bend, so zones must be created in the
    // order FindBends returns the bends.
    auto* zone = Zones()->GetChild(0)->Object().GetComponent<VirtualCameraCollider>();

    // Every point of the covered stretch of road, in the middle lane and at either kerb, is inside.
    const float half = std::min(bend.end - bend.start, placer->maxZoneLength) * 0.5f;
    // The zone is centred on the bend and cut to maxZoneLength. For example, a bend from 40 to 100
    // m with a limit of 40 m gives half = 20 and middle = 70, so the loop samples from 51 m up to
    // 87 m, leaving a margin at both ends.
    const float middle = (bend.start + bend.end) * 0.5f;
    for (float d = middle - half + 1; d < middle + half - 1; d += 2) {
        const Route::RoutePoint p = Circuit().GetRoutePoint(d);
        // Turns the direction a quarter to the right on the ground plane: heading along +z, (0, 0,
        // 1), gives (1, 0, 0).
        const Vector3 right{p.direction.z, 0, -p.direction.x};
        for (float across : {-7.0f, 0.0f, 7.0f}) {
            const Vector3 at = p.position + right * across + Vector3{0, 1, 0};
            EXPECT_TRUE(zone->Object().GetComponent<platform::BoxCollider>()->WorldBounds().Contains(at))
                << "route " << d << " m, " << across << " m across";
        }
    }

    // The car is moved directly, so one frame has to run before the trigger reports it and the
    // priority changes. The second move, 80 m past the middle, must land outside this zone.
    player->GetTransform().SetPosition(Circuit().GetRoutePosition(middle) + Vector3{0, 1, 0});
    Frames(1);
    EXPECT_EQ(zone->virtualCamera->Priority(), VirtualCameraCollider::HighPriority);
    player->GetTransform().SetPosition(Circuit().GetRoutePosition(middle + 80) + Vector3{0, 1, 0});
    Frames(1);
    EXPECT_EQ(zone->virtualCamera->Priority(), VirtualCameraCollider::DefaultPriority);
}

TEST_F(ZoneCameras, ANewLevelGetsItsOwnZonesAndTheOldOnesGoWithTheOldLevel) {
    // The handle turns false once its object is destroyed, whereas a plain pointer to the old zone
    // would dangle and could not be tested.
    platform::Handle<platform::SceneObject> oldZone(&Zones()->GetChild(0)->Object());
    Manager<Managers::LevelManager>().CreateLevel(0);
    Frames(1);
    EXPECT_FALSE(oldZone);
    ASSERT_EQ(LiveLevel().index, 0);
    ASSERT_NE(Zones(), nullptr);
    EXPECT_EQ(Zones()->ChildCount(), 0) << "a wide circle has no bend sharp enough";

    // A repeated call that added another holder would raise the level's child count to 4.
    placer->PlaceZones(LiveLevel());                        // a second call changes nothing
    EXPECT_EQ(LiveLevel().GetTransform().ChildCount(), 3);  // spawns, waypoints and the zones holder
}

}  // namespace
}  // namespace present_test
