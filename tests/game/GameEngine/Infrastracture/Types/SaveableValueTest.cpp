/*
 * Exercises an integer bound to a key of a persistent store: construction loads it, Set changes
 * memory and Save writes it. The tests seed the store directly, or save, restart and read the key
 * back through a new object.
 */
#include <gtest/gtest.h>

#include <climits>
#include <memory>

#include "../Storages/PersistentValueFixture.h"
#include "GameEngine/Infrastracture/Types/ClampValueFilter.h"
#include "platform/log.h"

namespace storage_test {
namespace {

TEST_F(PersistentValue, SetWithoutSaveLeavesTheStoreAsItWas) {
    {
        SaveableValue<int32_t> money("Money", 0, Storage<int32_t>());
        money.Set(50);
        money.Save();
        // 80 is never saved, so the reopened store still yields 50.
        money.Set(80);
    }
    Restart();
    EXPECT_EQ(SaveableValue<int32_t>("Money", 0, Storage<int32_t>()).Get(), 50);
}

TEST_F(PersistentValue, TheFilterRunsOnTheLoadedValueAndResetValueReturnsToTheDefault) {
    store->SetInt("Money", -30);
    SaveableValue<int32_t> money("Money", std::make_shared<ClampValueFilter<int32_t>>(0, INT_MAX), 10,
                                 Storage<int32_t>());
    EXPECT_EQ(money.Get(), 0);
    // The load replaced the default 10 with the clamped 0, so 10 became the previous value.
    EXPECT_EQ(money.PrevValue(), 10);
    money.Set(25);
    money.ResetValue();
    EXPECT_EQ(money.Get(), 10);
}

TEST_F(PersistentValue, ResetValueAndPrevValueReferToTheDefaultOfTheType) {
    store->SetInt("ProgressLevel", 5);
    // Without a filter argument, the 1 is not what ResetValue returns to: that is int32_t's 0.
    SaveableValue<int32_t> level("ProgressLevel", 1, Storage<int32_t>());
    EXPECT_EQ(level.PrevValue(), 0);
    level.ResetValue();
    EXPECT_EQ(level.Get(), 0);

    store->DeleteKey("ProgressLevel");
    level.Set(9);
    platform::log::Capture capture;
    level.Load();  // falls back to the default of the type, not to 1
    EXPECT_EQ(level.Get(), 0);
    EXPECT_EQ(capture.Count("Doesn't have key: ProgressLevel"), 1);
}

}  // namespace
}  // namespace storage_test
