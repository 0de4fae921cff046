// Trigger and contact events: what is reported, to whom, how often, and when objects go away.
#include "physics_support.h"

#include "platform/log.h"

namespace physics_test {
namespace {

// A sphere body flies straight through a box trigger; the trigger and the body's objects record.
class TriggerCrossing : public ::testing::Test {
protected:
    void SetUp() override {
        SceneObject& zone = w.Object("Zone", {}, 12);
        w.Box(zone, {4, 4, 4}, true);
        zoneLog = &zone.AddComponent<Recorder>();

        // With 0.02 s steps the ball covers 0.2 m a step, so from -10.05 it goes through -2.65 and
        // -2.45. The odd 5 cm keep it off the exact edge at 2.5, where rounding could shift the
        // first overlapping step by one.
        ball = &w.Object("Ball", {0, 0, -10.05f}, 8);
        w.Body(*ball, 1, false).SetVelocity({0, 0, Speed});
        // The collider sits on a child: the body's object must hear about it too.
        SceneObject& shape = w.Object("BallShape", {}, 8, &ball->GetTransform());
        // Centred on the body, so Overlapping() can work from the ball's own position.
        shape.GetTransform().SetLocalPosition({});
        shape.AddComponent<SphereCollider>().radius = 0.5f;
        shapeLog = &shape.AddComponent<Recorder>();
        ballLog = &ball->AddComponent<Recorder>();
    }
    // Overlap decided from the pose the ball has when the step starts (box half size 2 + radius 0.5).
    bool Overlapping() const { return std::fabs(ball->GetTransform().Position().z) < 2.5f; }

    static constexpr float Speed = 10.0f;
    World w;
    SceneObject* ball = nullptr;
    Recorder* zoneLog = nullptr;
    Recorder* ballLog = nullptr;
    Recorder* shapeLog = nullptr;
};

// The geometry predicts the events: Overlapping() is asked before each step, since the step itself
// moves the ball. It is true for starting positions -2.45 to 2.35, which makes 25 overlapping
// steps out of 150.
TEST_F(TriggerCrossing, EnterOnceStayEveryOverlappingStepExitOnce) {
    int overlappingSteps = 0, firstOverlap = -1, enterSeenAt = -1;
    for (int step = 0; step < 150; ++step) {
        if (Overlapping()) {
            ++overlappingSteps;
            if (firstOverlap < 0)
                firstOverlap = step;
        }
        w.physics.Step(Dt);
        // Keeps the first step that delivered an enter. It must equal firstOverlap, so an event
        // that arrives one step late fails the test.
        if (enterSeenAt < 0 && zoneLog->enters > 0)
            enterSeenAt = step;
    }
    // Guards against a run in which the ball hardly meets the zone and the counts below prove
    // little.
    ASSERT_GT(overlappingSteps, 10);
    EXPECT_EQ(enterSeenAt, firstOverlap);
    for (Recorder* r : {zoneLog, ballLog, shapeLog}) {
        EXPECT_EQ(r->enters, 1);
        // The step that enters is itself an overlapping step, so it delivers a stay along with the
        // enter. The step that reports the exit delivers no stay.
        EXPECT_EQ(r->stays, overlappingSteps);
        EXPECT_EQ(r->exits, 1);
    }
    // The zone is told of the collider's object, the child, not of the object that holds the body.
    // Stays are counted but do not appear in this list.
    EXPECT_EQ(zoneLog->events, (std::vector<std::string>{"enter BallShape", "exit BallShape"}));
    EXPECT_EQ(ballLog->events, (std::vector<std::string>{"enter Zone", "exit Zone"}));
    EXPECT_GT(ball->GetTransform().Position().z, 10.0f) << "a trigger must not stop the body";
}

// Switching the ball off takes its child collider out as well. The zone stays active, so it must
// hear the exit at the next step and no more stays after it.
TEST_F(TriggerCrossing, DeactivatingTheBodyInsideEndsTheOverlapAndReactivatingStartsANewOne) {
    while (zoneLog->enters == 0) w.Steps(1);
    ball->SetActive(false);
    w.Steps(1);
    EXPECT_EQ(zoneLog->exits, 1);
    EXPECT_EQ(zoneLog->events.back(), "exit BallShape");
    EXPECT_EQ(ballLog->exits, 0) << "inactive objects get no hooks";
    int staysWhileAway = zoneLog->stays;
    w.Steps(3);
    EXPECT_EQ(zoneLog->stays, staysWhileAway);

    // Back at the zone's centre, so the overlap is certain in the first step after reactivation. A
    // second enter shows that the old overlap was really closed and not resumed.
    ball->GetTransform().SetPosition({0, 0, 0});
    ball->SetActive(true);
    w.Steps(1);
    EXPECT_EQ(zoneLog->enters, 2);
    EXPECT_EQ(ballLog->enters, 2);
}

// No step runs between the destruction and the check: the exit must be out by the time the flush
// returns. The hook still reads the name BallShape, so the object has to exist while it runs.
TEST_F(TriggerCrossing, DestroyingTheBodyInsideDeliversTheExitBeforeItIsGone) {
    while (zoneLog->enters == 0) w.Steps(1);
    w.scene.Destroy(*ball);
    w.scene.FlushDestroyed();
    EXPECT_EQ(zoneLog->exits, 1);
    EXPECT_EQ(zoneLog->events.back(), "exit BallShape");
    // The world must have forgotten the pair, or these steps would report the exit again.
    w.Steps(3);
    EXPECT_EQ(zoneLog->exits, 1);
}

TEST_F(TriggerCrossing, AThrowingHookIsLoggedAndTheOtherReceiversStillHearTheEvent) {
    zoneLog->throwOnEnter = true;
    // Added before the ball arrives, on the same object as the recorder that throws, so both are
    // due the same enter. The loop gives up at 100 steps in case the event never reaches this one.
    Recorder& second = zoneLog->Object().AddComponent<Recorder>();
    log::Capture capture;
    while (second.enters == 0 && w.physics.Stats().steps < 100) w.Steps(1);
    // The recorder counts the enter before it throws, so 1 here means that the hook ran and was
    // not called again.
    EXPECT_EQ(zoneLog->enters, 1);
    EXPECT_EQ(second.enters, 1);
    EXPECT_EQ(ballLog->enters, 1);
    EXPECT_EQ(capture.CountContaining("hook failure on purpose"), 1);
}

// Bounding boxes overlap near the corner of a box, the shapes do not.
TEST(TriggerShapes, OverlapIsTheShapeTestNotTheBoundingBoxes) {
    World w;
    SceneObject& zone = w.Object("Zone", {}, 12);
    w.Box(zone, {2, 2, 2}, true);
    Recorder& log = zone.AddComponent<Recorder>();
    // The box corner is at (1, 1), 0.8 m away on both axes, so 1.13 m from the centre and outside
    // the 1 m radius. The sphere's bounding box starts at 0.8 and does overlap the zone.
    SceneObject& ball = w.Object("Ball", {1.8f, 1.8f, 0}, 8);
    w.Body(ball, 1, false);
    auto& sphere = ball.AddComponent<SphereCollider>();
    sphere.radius = 1.0f;
    w.Steps(5);
    // Without this, a sphere that had not joined the world would also give zero enters.
    ASSERT_TRUE(sphere.InWorld());
    EXPECT_EQ(log.enters, 0);

    ball.GetTransform().SetPosition({1.5f, 1.5f, 0});  // corner now 0.71 m from the centre
    w.Steps(1);
    EXPECT_EQ(log.enters, 1);
}

// A pass area must see an obstacle part moved by a tween, whether that part is solid or a trigger,
// with no Rigidbody anywhere.
class MovedPartInPassArea : public ::testing::TestWithParam<bool> {};

// The two half sizes add up to 1.5 m. Steps of 0.4 m give 1.6, then 1.2 down to -1.2, then -1.6,
// so the part overlaps for seven steps and ends at -5.6, well clear.
TEST_P(MovedPartInPassArea, EntersAndLeaves) {
    World w;
    SceneObject& area = w.Object("PassArea", {0, 0, 0}, 11);
    w.Box(area, {2, 2, 2}, true);
    Recorder& log = area.AddComponent<Recorder>();
    SceneObject& part = w.Object("Hammer", {6, 0, 0}, 10);
    w.Box(part, {1, 1, 1}, GetParam());
    // Lets the part join the world where it stands, so that what follows counts as motion and not
    // as first placement.
    w.Steps(2);
    for (int i = 0; i < 30; ++i) {  // a tween sweeps the part through the area and out the other side
        part.GetTransform().SetPosition({6.0f - 0.4f * static_cast<float>(i), 0, 0});
        w.Steps(1);
    }
    EXPECT_EQ(log.events, (std::vector<std::string>{"enter Hammer", "exit Hammer"}));
}

INSTANTIATE_TEST_SUITE_P(SolidAndTrigger, MovedPartInPassArea, ::testing::Bool());

// A box falls on a static floor and comes to rest.
class FallingBox : public ::testing::Test {
protected:
    // The floor's top face is at y = 0, so the crate has 1.5 m to fall and rests with its centre
    // at 0.5.
    void SetUp() override {
        floor = &w.Object("Floor", {0, -0.5f, 0}, 0);
        w.Box(*floor, {20, 1, 20});
        floorLog = &floor->AddComponent<Recorder>();
        box = &w.Object("Crate", {0, 2, 0}, 8);
        w.Box(*box, {1, 1, 1});
        body = &w.Body(*box, 10);
        boxLog = &box->AddComponent<Recorder>();
    }
    World w;
    SceneObject* floor = nullptr;
    SceneObject* box = nullptr;
    Rigidbody* body = nullptr;
    Recorder* floorLog = nullptr;
    Recorder* boxLog = nullptr;
};

TEST_F(FallingBox, ContactBeginsOnceAndStaysEveryStepWhileResting) {
    int stepsSinceBegin = 0;
    for (int i = 0; i < 200; ++i) {
        w.Steps(1);
        // Checked after the step, so the step in which the contact begins is counted too:
        // contactStays must include that one.
        if (boxLog->begins > 0)
            ++stepsSinceBegin;
    }
    EXPECT_NEAR(box->GetTransform().Position().y, 0.5f, 0.02f) << "the dynamic pose is written back";
    EXPECT_EQ(boxLog->begins, 1);
    EXPECT_EQ(floorLog->begins, 1);
    EXPECT_EQ(boxLog->contactStays, stepsSinceBegin);
    EXPECT_EQ(floorLog->contactStays, stepsSinceBegin);
    EXPECT_EQ(boxLog->events.front(), "begin Floor");
    EXPECT_EQ(floorLog->events.front(), "begin Crate");
    // The floor has no Rigidbody, so the crate gets a null body for its other side, while the
    // floor gets the crate's.
    EXPECT_EQ(floorLog->lastOtherBody, body);
    EXPECT_EQ(boxLog->lastOtherBody, nullptr);

    // The loop below would pass without checking anything if there were no points.
    ASSERT_FALSE(boxLog->lastPoints.empty());
    for (const ContactPoint& p : boxLog->lastPoints) {
        EXPECT_NEAR(p.normal.y, 1.0f, 1e-3f) << "normals point toward the receiving side";
        EXPECT_NEAR(p.point.y, 0.0f, 0.02f);
    }
    for (const ContactPoint& p : floorLog->lastPoints) EXPECT_NEAR(p.normal.y, -1.0f, 1e-3f);
}

// After one step x and z must be exactly where code put them. The height lies just below 3, as one
// step of gravity takes off about 4 mm, which also shows that the resting body wakes up.
TEST_F(FallingBox, ABodyMovedFromCodeIsTeleported) {
    w.Steps(100);
    body->SetVelocity({});
    box->GetTransform().SetPosition({5, 3, 2});
    w.Steps(1);
    Vector3 p = box->GetTransform().Position();
    EXPECT_NEAR(p.x, 5.0f, 1e-3f);
    EXPECT_NEAR(p.z, 2.0f, 1e-3f);
    EXPECT_LT(p.y, 3.0f);
    EXPECT_GT(p.y, 2.9f);
}

// The rule is set before the first step, so the pair never touches. Two seconds of free fall take
// the crate far below -5.
TEST_F(FallingBox, LayersThatDoNotCollideLetItFallThrough) {
    w.physics.IgnoreLayerCollision(0, 8);
    w.Steps(100);
    EXPECT_LT(box->GetTransform().Position().y, -5.0f);
    EXPECT_EQ(boxLog->begins, 0);
}

}  // namespace
}  // namespace physics_test
