/*
 * Checks that a wait appended through the helper holds back the task added after it, on a
 * scheduler whose clock is a local variable moved by hand.
 */
#include <gtest/gtest.h>

#include <memory>

#include "TaskCollectionExtensions.h"
#include "platform/tasks.h"

namespace {

TEST(TaskCollectionExtensions, AppendsAWaitAndReturnsTheSameCollection) {
    double now = 0;
    platform::TaskScheduler scheduler([&] { return now; });
    auto collection = std::make_shared<platform::TaskCollection>();
    bool after = false;
    platform::TaskCollection& same = TaskCollectionExtensions::Add(*collection, 0.5f);
    EXPECT_EQ(&same, collection.get());
    collection->Add(std::make_shared<platform::WaitSecondsTask>(0.0, [&] { after = true; }));

    platform::TaskRoutine routine = scheduler.Run(collection);
    // Ticks at 0 to 0.4 s fall inside the 0.5 s wait; the next four, at 0.5 to 0.8 s, get past it.
    for (; now < 0.45; now += 0.1) scheduler.Tick();
    EXPECT_FALSE(after);
    for (int i = 0; i < 4; ++i, now += 0.1) scheduler.Tick();
    EXPECT_TRUE(after);
}

}  // namespace
