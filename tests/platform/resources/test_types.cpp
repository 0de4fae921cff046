/*
 * Ties the members of the test types to the names that template and data files use for them, so
 * that a store can fill the members by name. TestTypes() starts an empty registry, adds the
 * platform's own types, then these, and returns it as a pointer to const, so stores can share it
 * but not change it. A further call builds a separate registry.
 */
#include "test_types.h"

namespace resources_test {

void RegisterTestTypes(platform::TypeRegistry& types) {
    // Files give the name, not the number. Wild is 3, so code that took the position in this list
    // for the value would get 1.
    types.RegisterEnum<TestMode>("TestMode").Value("Calm", TestMode::Calm).Value("Wild", TestMode::Wild);

    types.RegisterRecord<TestTuning>("TestTuning")
        .Field("grip", &TestTuning::grip)
        .Field("gears", &TestTuning::gears);

    types.RegisterRecord<TestShopItem>("TestShopItem")
        .Field("id", &TestShopItem::id)
        .Field("name", &TestShopItem::name)
        .Field("price", &TestShopItem::price)
        .Field("car", &TestShopItem::car);

    // Base brings in id, name, price and car, so a file of this type may set five fields although
    // one is listed here.
    types.RegisterRecord<TestSpecialItem>("TestSpecialItem")
        .Base<TestShopItem>()
        .Field("bonus", &TestSpecialItem::bonus);

    // Has no fields; it gives TestProbe's marker reference a component to find or to miss.
    types.RegisterComponent<TestMarker>("TestMarker");

    // createdCalls, countAtCreate and buddyCountAtCreate are left out because OnCreated() writes
    // them; a file that names one gets the unknown field error.
    types.RegisterComponent<TestProbe>("TestProbe")
        .Field("count", &TestProbe::count)
        .Field("speed", &TestProbe::speed)
        .Field("ratio", &TestProbe::ratio)
        .Field("flag", &TestProbe::flag)
        .Field("small", &TestProbe::small)
        .Field("label", &TestProbe::label)
        .Field("offset", &TestProbe::offset)
        .Field("turn", &TestProbe::turn)
        .Field("tint", &TestProbe::tint)
        .Field("mode", &TestProbe::mode)
        .Field("numbers", &TestProbe::numbers)
        .Field("points", &TestProbe::points)
        .Field("target", &TestProbe::target)
        .Field("anchor", &TestProbe::anchor)
        .Field("held", &TestProbe::held)
        .Field("buddy", &TestProbe::buddy)
        .Field("marker", &TestProbe::marker)
        .Field("part", &TestProbe::part)
        .Field("item", &TestProbe::item)
        .Field("tuning", &TestProbe::tuning)
        .Field("tunings", &TestProbe::tunings);

    types.RegisterComponent<TestLevel>("TestLevel")
        .Field("index", &TestLevel::index)
        .Field("enemyCount", &TestLevel::enemyCount)
        .Field("spawnPoints", &TestLevel::spawnPoints);

    // The type is abstract, as Lane() is pure virtual. Its entry lets TestRacer take over topSpeed
    // and spawn through Base.
    types.RegisterComponent<TestBaseAgent>("TestBaseAgent")
        .Field("topSpeed", &TestBaseAgent::topSpeed)
        .Field("spawn", &TestBaseAgent::spawn);

    types.RegisterComponent<TestRacer>("TestRacer").Base<TestBaseAgent>().Field("lane", &TestRacer::lane);
}

std::shared_ptr<const platform::TypeRegistry> TestTypes() {
    auto types = std::make_shared<platform::TypeRegistry>();
    platform::RegisterTypes(*types);
    RegisterTestTypes(*types);
    return types;
}

}  // namespace resources_test
