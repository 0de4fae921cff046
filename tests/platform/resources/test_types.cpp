#include "test_types.h"

namespace resources_test {

HOLDRACE_ENUM(TestMode, "TestMode") {
    r.Value("Calm", TestMode::Calm);
    r.Value("Wild", TestMode::Wild);
}

HOLDRACE_RECORD(TestTuning, "TestTuning") {
    r.Field("grip", &TestTuning::grip);
    r.Field("gears", &TestTuning::gears);
}

HOLDRACE_RECORD(TestShopItem, "TestShopItem") {
    r.Field("id", &TestShopItem::id);
    r.Field("name", &TestShopItem::name);
    r.Field("price", &TestShopItem::price);
    r.Field("car", &TestShopItem::car);
}

HOLDRACE_RECORD(TestSpecialItem, "TestSpecialItem") {
    r.Base<TestShopItem>();
    r.Field("bonus", &TestSpecialItem::bonus);
}

HOLDRACE_COMPONENT(TestMarker, "TestMarker") {}

HOLDRACE_COMPONENT(TestProbe, "TestProbe") {
    r.Field("count", &TestProbe::count);
    r.Field("speed", &TestProbe::speed);
    r.Field("ratio", &TestProbe::ratio);
    r.Field("flag", &TestProbe::flag);
    r.Field("small", &TestProbe::small);
    r.Field("label", &TestProbe::label);
    r.Field("offset", &TestProbe::offset);
    r.Field("turn", &TestProbe::turn);
    r.Field("tint", &TestProbe::tint);
    r.Field("mode", &TestProbe::mode);
    r.Field("numbers", &TestProbe::numbers);
    r.Field("points", &TestProbe::points);
    r.Field("target", &TestProbe::target);
    r.Field("anchor", &TestProbe::anchor);
    r.Field("held", &TestProbe::held);
    r.Field("buddy", &TestProbe::buddy);
    r.Field("marker", &TestProbe::marker);
    r.Field("part", &TestProbe::part);
    r.Field("item", &TestProbe::item);
    r.Field("tuning", &TestProbe::tuning);
    r.Field("tunings", &TestProbe::tunings);
}

HOLDRACE_COMPONENT(TestLevel, "TestLevel") {
    r.Field("index", &TestLevel::index);
    r.Field("enemyCount", &TestLevel::enemyCount);
    r.Field("spawnPoints", &TestLevel::spawnPoints);
}

HOLDRACE_COMPONENT(TestBaseAgent, "TestBaseAgent") {
    r.Field("topSpeed", &TestBaseAgent::topSpeed);
    r.Field("spawn", &TestBaseAgent::spawn);
}

HOLDRACE_COMPONENT(TestRacer, "TestRacer") {
    r.Base<TestBaseAgent>();
    r.Field("lane", &TestRacer::lane);
}

}  // namespace resources_test
