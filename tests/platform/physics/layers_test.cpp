// The layer matrix: the settings file, switching a pair at run time, and ray masks.
#include "physics_support.h"

#include "platform/log.h"

namespace physics_test {
namespace {

// The shipped settings against the layer table content is written to.
TEST(LayerSettings, ShippedFileFollowsTheContentTable) {
    // Capturing starts before the load, so a complaint from the loader about the shipped file
    // fails the test. The message with front() is built on failure alone, when there is at least
    // one line.
    log::Capture capture;
    PhysicsSettings s =
        PhysicsSettings::Load(std::filesystem::path(HOLDRACE_TEST_ASSETS) / "ProjectSettings/physics.json");
    EXPECT_TRUE(capture.Lines().empty()) << capture.Lines().front().text;
    struct Row {
        int layer;
        const char* name;
        std::vector<int> collidesWith;
    };
    // The rows are symmetric: where 8 lists 9, 9 lists 8. A change to one row needs the matching
    // change in the other, because the loop below checks every pair in both orders.
    const std::vector<Row> table = {
        {0, "Default", {8, 9}},        {8, "Rivals", {0, 8, 9, 10, 12}}, {9, "Player", {0, 8, 10, 12}},
        {10, "Obstacles", {8, 9, 11}}, {11, "ObstacleSensors", {10}},    {12, "Zones", {8, 9}},
    };
    for (const Row& row : table) {
        EXPECT_EQ(s.layers.Name(row.layer), row.name);
        EXPECT_EQ(s.layers.LayerOf(row.name), row.layer);
        for (const Row& other : table) {
            // Absence counts as much as presence: 9 does not list itself, so Player against Player
            // must come out as not colliding.
            bool expected = std::find(row.collidesWith.begin(), row.collidesWith.end(), other.layer) !=
                            row.collidesWith.end();
            EXPECT_EQ(s.layers.Collides(row.layer, other.layer), expected) << row.name << " / " << other.name;
        }
    }
    EXPECT_NEAR(s.gravity.y, -9.81f, 1e-5f);
}

// One settings text with the number of errors it must log and layer pairs to probe afterwards. The
// pairs are samples, not the whole matrix.
struct ParseCase {
    const char* what;
    const char* json;
    int errors;  // lines logged as errors
    std::vector<std::pair<int, int>> colliding, separate;
    // Lets the test framework print the case by its description instead of dumping the raw bytes
    // of the struct.
    friend void PrintTo(const ParseCase& c, std::ostream* os) { *os << c.what; }
};

class LayerSettingsParse : public ::testing::TestWithParam<ParseCase> {};

// Parse must return usable settings for any of these texts. The error count is exact, so both a
// swallowed problem and one reported twice fail.
TEST_P(LayerSettingsParse, ReadsWhatItCanAndLogsTheRest) {
    const ParseCase& c = GetParam();
    log::Capture capture;
    PhysicsSettings s = PhysicsSettings::Parse(c.json, "test.json");
    EXPECT_EQ(static_cast<int>(capture.Texts(LogLevel::Error).size()), c.errors) << c.what;
    for (auto [a, b] : c.colliding) EXPECT_TRUE(s.layers.Collides(a, b)) << c.what << ": " << a << "/" << b;
    for (auto [a, b] : c.separate) EXPECT_FALSE(s.layers.Collides(a, b)) << c.what << ": " << a << "/" << b;
    // Each error must name its source, here the name handed to Parse, so that a reader of the log
    // knows which file to mend.
    for (const std::string& line : capture.Texts(LogLevel::Error))
        EXPECT_NE(line.find("test.json"), std::string::npos);
}

// A layer with a collidesWith list meets what it lists, plus any layer that lists it: 3 has an
// empty list but still meets 2, which names it. Layers without an entry meet each other, as 1 and
// 30 do, but not a listed layer that leaves them out, as 2 does with 1. In the case with bad
// entries the three errors are index 40, the entry without an index and the unknown name Nope.
INSTANTIATE_TEST_SUITE_P(
    Cases, LayerSettingsParse,
    ::testing::Values(
        ParseCase{"not json", "{ layers: ", 1, {{0, 0}, {3, 30}}, {}},
        ParseCase{
            "lists by name and index, unlisted layers keep colliding",
            R"({"layers":[{"index":2,"name":"A","collidesWith":["B"]},{"index":5,"name":"B","collidesWith":[2, 5]}]})",
            0,
            {{2, 5}, {5, 5}, {1, 1}, {1, 30}},
            {{2, 2}, {2, 1}, {5, 0}}},
        ParseCase{"one-way lists still collide",
                  R"({"layers":[{"index":2,"collidesWith":[3]},{"index":3,"collidesWith":[]}]})",
                  0,
                  {{2, 3}},
                  {{3, 3}}},
        ParseCase{"bad entries are skipped, good ones kept",
                  R"({"layers":[{"index":40},{"name":"x"},{"index":1,"collidesWith":["Nope", 1]}]})",
                  3,
                  {{1, 1}},
                  {{1, 2}}},
        ParseCase{"a layer described twice keeps its first entry",
                  R"({"layers":[{"index":1,"collidesWith":[1]},{"index":1,"collidesWith":[2]}]})",
                  1,
                  {{1, 1}},
                  {{1, 2}}}),
    [](const auto& info) { return "Case" + std::to_string(info.index); });

// The errors are full texts in the order they are logged. The test puts the common prefix with the
// path in front, because the path depends on where the test data lies.
struct BrokenFileCase {
    const char* file;                 ///< under tests/data/physics
    std::vector<std::string> errors;  ///< after "[PhysicsSettings] '<path>'"
};

// Two kinds of failure are covered. Bad JSON drops the whole file, so the defaults apply, while a
// bad value costs just that value or entry. Numbers too large for the target type must be refused
// and not cut down to something that looks valid.
TEST(LayerSettings, ABrokenFileSaysWhatIsWrongAndWhereAndNoValueWrapsIntoRange) {
    const BrokenFileCase cases[] = {
        {"NotANumber.json",
         {": line 2, column 18: bad JSON: syntax error while parsing value - invalid literal; last read: '0, "
          "N'; every layer collides with every layer"}},
        {"Overflow.json",
         {": line 3, column 62: bad JSON: number overflow parsing '1e999'; every layer collides with every "
          "layer"}},
        {"HugeGravity.json", {": /gravity/1: -9.81e+30 m/s² is outside -1000…1000; using (0, -9.81, 0)"}},
        {"WrappingIndex.json",
         {": /layers/0/index 4294967304 is outside 0…31; entry ignored",
          ": layer 1 collidesWith 4294967297: no such layer; ignored"}},
    };
    for (const BrokenFileCase& c : cases) {
        SCOPED_TRACE(c.file);
        const std::string path = std::string(HOLDRACE_TEST_DATA) + "/physics/" + c.file;
        log::Capture capture;
        PhysicsSettings s = PhysicsSettings::Load(path);
        std::vector<std::string> expected;
        for (const std::string& e : c.errors) expected.push_back("[PhysicsSettings] '" + path + "'" + e);
        // Compares the whole list, so an extra, missing or reordered error fails as well.
        EXPECT_EQ(capture.Texts(LogLevel::Error), expected);
        // No file here supplies a usable gravity, so each one ends with the default.
        EXPECT_EQ(s.gravity, PhysicsSettings{}.gravity);
        // 4294967304 cut to 32 bits would be 8 and the entry would be accepted. LayerOf gives -1
        // for a name that no layer has.
        EXPECT_EQ(s.layers.LayerOf("Wraps"), -1) << "2^32 + 8 is not layer 8";
        // In WrappingIndex.json layer 1 has a list whose entry 4294967297 is refused, so 1 does
        // not meet itself; cut to 32 bits it would be 1 and the pair would collide. In the other
        // files nothing restricts layer 1, so the pair keeps colliding.
        EXPECT_EQ(s.layers.Collides(1, 1), std::string(c.file) != "WrappingIndex.json")
            << "2^32 + 1 is not layer 1";
    }
}

// Falling back to a full matrix means that a lost file cannot make objects drop through each
// other. The path must be in the log exactly once.
TEST(LayerSettings, AMissingFileIsLoggedAndEverythingCollides) {
    log::Capture capture;
    PhysicsSettings s = PhysicsSettings::Load("/nonexistent/physics.json");
    EXPECT_EQ(capture.CountContaining("/nonexistent/physics.json"), 1);
    EXPECT_TRUE(s.layers.Collides(9, 10));
}

// The ability's switch: a player body (layer 9) and an obstacle wall (layer 10).
struct SwitchCase {
    const char* what;
    bool touchingWhenSwitched;  // the body already rests against the wall when the rule changes
    bool ignore;                // the rule after the switch
    friend void PrintTo(const SwitchCase& c, std::ostream* os) { *os << c.what; }
};

class IgnoreLayerSwitch : public ::testing::TestWithParam<SwitchCase> {
protected:
    void SetUp() override {
        PhysicsSettings s;
        // No gravity, and no floor in the scene: the player moves along z by the velocity that
        // Push gives it and by nothing else.
        s.gravity = {};
        w = std::make_unique<World>(s);
        SceneObject& wall = w->Object("Wall", {0, 0, 0}, 10);
        // The wall is 1 m thick, so its near face is at z = -0.5. The player's half size is 0.5,
        // which puts the touching position at z = -1, and from its start at -3 there are 2 m to
        // go.
        w->Box(wall, {10, 4, 1});
        wallLog = &wall.AddComponent<Recorder>();
        player = &w->Object("Player", {0, 0, -3}, 9);
        w->Box(*player, {1, 1, 1});
        body = &w->Body(*player, 1, false);
    }
    // Drives the body toward and through where the wall is.
    void Push(int steps) {
        // The velocity is set again before each step because the wall takes it away on contact. A
        // single push would not show whether the body is held back for good.
        for (int i = 0; i < steps; ++i) {
            body->SetVelocity({0, 0, 4});
            w->Steps(1);
        }
    }
    float Z() const { return player->GetTransform().Position().z; }

    std::unique_ptr<World> w;
    SceneObject* player = nullptr;
    Rigidbody* body = nullptr;
    Recorder* wallLog = nullptr;
};

// Covers both directions of the switch, with the body far away and with it right at the wall. The
// near case matters because the world may already be tracking the pair under the old rule when it
// changes.
TEST_P(IgnoreLayerSwitch, TakesEffectAtTheNextStep) {
    const SwitchCase& c = GetParam();
    // Start from the opposite rule, so that every case really switches.
    w->physics.IgnoreLayerCollision(9, 10, !c.ignore);
    if (c.touchingWhenSwitched) {
        // Bring the faces together (1.5 cm apart) without the rule letting them touch or pass.
        player->GetTransform().SetPosition({0, 0, -1.015f});
        body->SetVelocity({});
        // These steps run under the old rule, so the switch below meets a pair the world has
        // already seen and not a fresh one.
        w->Steps(3);
    }
    w->physics.IgnoreLayerCollision(9, 10, c.ignore);
    // Set as (9, 10) and read as (10, 9): the rule has no order.
    EXPECT_EQ(w->physics.GetIgnoreLayerCollision(10, 9), c.ignore);
    Push(150);  // 12 m of travel
    // Unhindered, the body ends near z = 9 from its far start, or near 11 from beside the wall,
    // both well past 3.
    if (c.ignore) {
        EXPECT_GT(Z(), 3.0f) << c.what << ": passes through";
        // Also holds for the case that starts beside the wall under the colliding rule: the 1.5 cm
        // gap must not have been reported as a contact.
        EXPECT_EQ(wallLog->begins, 0);
    } else {
        // The body should come to rest near z = -1. The two bounds allow for slight penetration on
        // one side and a small gap on the other.
        EXPECT_LT(Z(), -0.95f) << c.what << ": stopped in front of the wall";
        EXPECT_GT(Z(), -1.1f) << c.what;
        // Pushing against the wall for the rest of the run must remain one contact and not begin
        // again and again.
        EXPECT_EQ(wallLog->begins, 1);
    }
}

INSTANTIATE_TEST_SUITE_P(Cases, IgnoreLayerSwitch,
                         ::testing::Values(SwitchCase{"ignored while approaching", false, true},
                                           SwitchCase{"ignored while resting against it", true, true},
                                           SwitchCase{"restored while approaching", false, false},
                                           SwitchCase{"restored while touching", true, false}),
                         [](const auto& info) { return "Case" + std::to_string(info.index); });

// Triggers obey the same matrix as solid contacts. Nothing moves in this test, so the exit and the
// second enter can come from the rule change alone.
TEST(IgnoreLayerSwitchTriggers, AZoneStopsSeeingAnIgnoredLayerAndSeesItAgainWhenRestored) {
    World w;
    SceneObject& zone = w.Object("Deadly", {}, 10);
    w.Box(zone, {4, 4, 4}, true);
    Recorder& log = zone.AddComponent<Recorder>();
    SceneObject& player = w.Object("Player", {}, 9);
    w.Box(player, {1, 1, 1});
    w.Body(player, 1, false);
    w.Steps(2);
    ASSERT_EQ(log.enters, 1);
    w.physics.IgnoreLayerCollision(9, 10);
    w.Steps(2);
    EXPECT_EQ(log.exits, 1);
    // Taken after the exit, so any later stay would show that the ignored pair is still being
    // reported.
    int stays = log.stays;
    w.Steps(2);
    EXPECT_EQ(log.stays, stays);
    w.physics.IgnoreLayerCollision(9, 10, false);
    w.Steps(1);
    EXPECT_EQ(log.enters, 2);
}

// A row of colliders along +Z, one per layer; a ray from the origin must stop at the first allowed one.
class RayMasks : public ::testing::Test {
protected:
    // Each box is 2 m deep, so the near faces are at 3, 7, 11 and 15 along the ray. The tests on
    // this fixture call no step themselves: the ray has to find colliders that were just added.
    void SetUp() override {
        Add("Zone", 4, 12, true);
        Add("Rival", 8, 8, false);
        Add("Obstacle", 12, 10, false);
        Add("Road", 16, 0, false);
    }
    void Add(const char* name, float z, int layer, bool trigger) {
        SceneObject& o = w.Object(name, {0, 0, z}, layer);
        w.Box(o, {2, 2, 2}, trigger);
    }
    // Returns the name of the object that was hit, or "none", so that a mismatch reads clearly in
    // the test output. Triggers are left out unless the caller asks for them.
    std::string Hit(uint32_t mask, QueryTriggers triggers = QueryTriggers::Ignore) {
        RaycastHit hit;
        if (!w.physics.Raycast({0, 0, 0}, {0, 0, 1}, 100, hit, mask, triggers))
            return "none";
        return hit.collider->Object().Name();
    }
    World w;
};

TEST_F(RayMasks, StopAtTheFirstColliderOfAMaskedLayer) {
    struct Case {
        uint32_t mask;
        QueryTriggers triggers;
        const char* first;
    };
    // Each case skips something nearer: the default query passes the trigger zone, the mask of 10
    // and 0 passes the rival at 7 m, and the mask of 0 passes everything up to the road. Layer 3
    // holds nothing in this scene.
    const Case cases[] = {
        {AllLayers, QueryTriggers::Ignore, "Rival"},
        {AllLayers, QueryTriggers::Collide, "Zone"},
        {LayerBit(10) | LayerBit(0), QueryTriggers::Ignore, "Obstacle"},
        {LayerBit(0), QueryTriggers::Collide, "Road"},
        {LayerBit(3), QueryTriggers::Collide, "none"},
    };
    for (const Case& c : cases) EXPECT_EQ(Hit(c.mask, c.triggers), c.first) << "mask " << c.mask;

    RaycastHit hit;
    // The direction has length 2 on purpose. The distance must still be 7 in metres, so the query
    // cannot scale its result by the length of the vector it is given.
    ASSERT_TRUE(w.physics.Raycast({0, 0, 0}, {0, 0, 2}, 100, hit, LayerBit(8)));
    EXPECT_NEAR(hit.distance, 7.0f, 1e-3f);
    EXPECT_NEAR(hit.normal.z, -1.0f, 1e-3f);
    // The rival's near face is at 7 m, half a metre past the limit.
    EXPECT_FALSE(w.physics.Raycast({0, 0, 0}, {0, 0, 1}, 6.5f, hit, LayerBit(8))) << "beyond maxDistance";
}

// CollisionMask(9) is built from the current rules, so ignoring 9 with 10 drops the obstacle and
// the ray runs on to the road. Bit 8 is cleared because the rival stands in front of both.
TEST_F(RayMasks, CollisionMaskFollowsTheRunTimeRule) {
    EXPECT_EQ(Hit(w.physics.CollisionMask(9) & ~LayerBit(8)), "Obstacle");
    w.physics.IgnoreLayerCollision(9, 10);
    EXPECT_EQ(Hit(w.physics.CollisionMask(9) & ~LayerBit(8)), "Road");
}

// One query each with a zero direction, a NaN in the origin and a negative distance. Each must
// return false and log a single warning, which gives the three.
TEST_F(RayMasks, BadQueriesAreLoggedAndHitNothing) {
    log::Capture capture;
    RaycastHit hit;
    EXPECT_FALSE(w.physics.Raycast({0, 0, 0}, {0, 0, 0}, 100, hit));
    EXPECT_FALSE(w.physics.Raycast({0, 0, NAN}, {0, 0, 1}, 100, hit));
    EXPECT_FALSE(w.physics.Raycast({0, 0, 0}, {0, 0, 1}, -1, hit));
    EXPECT_EQ(capture.Texts(LogLevel::Warning).size(), 3u);
}

}  // namespace
}  // namespace physics_test
