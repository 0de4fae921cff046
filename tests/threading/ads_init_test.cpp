// The ad service's start-up callback comes on a worker thread, and the game's only hands the interstitial's
// creation to the main thread (also run under ThreadSanitizer).
#include <gtest/gtest.h>

#include <atomic>
#include <cmath>
#include <memory>
#include <thread>

#include "MainThreadManager.h"
#include "platform/ads.h"
#include "platform/clock.h"
#include "platform/engine.h"
#include "platform/sync.h"
#include "rules_fixture.h"

namespace {

/// What initialisation callbacks saw: written on their thread, read on the test's.
struct Callbacks {
    std::atomic<int> calls{0};
    std::atomic<int> offMainThread{0};
    std::atomic<int64_t> lastAtNs{-1};
    platform::AutoResetEvent arrived;

    platform::AdService::InitializationCallback Make(const platform::Clock& clock) {
        const std::thread::id main = std::this_thread::get_id();
        return [this, main, &clock](const platform::AdInitializationStatus& status) {
            EXPECT_TRUE(status.ready);
            if (std::this_thread::get_id() != main)
                offMainThread.fetch_add(1);
            lastAtNs.store(clock.NowNs());
            calls.fetch_add(1);
            arrived.Set();
        };
    }
};

TEST(ThreadingHouseAds, OnTheVirtualClockTheCallbackComesOnceOnAWorkerWhenTheDelayIsOver) {
    platform::EngineSettings settings;
    settings.assetsDir = HOLDRACE_TEST_ASSETS;
    settings.ads.initializationDelaySeconds = 0.5f;
    platform::Engine engine(settings);
    Callbacks seen;
    engine.Ads().Initialize(seen.Make(engine.GetClock()));
    engine.Ads().Initialize("app");  // the same start-up: it does not move the completion

    while (engine.GetClock().NowNs() < 480'000'000) {
        engine.RunFrame();
        ASSERT_EQ(seen.calls.load(), 0) << "at " << engine.GetClock().NowNs() << " ns";
    }
    while (engine.GetClock().NowNs() < 600'000'000) engine.RunFrame();
    EXPECT_EQ(seen.calls.load(), 1);
    EXPECT_EQ(seen.offMainThread.load(), 1);
    EXPECT_EQ(seen.lastAtNs.load(), 500'000'000) << "the timer's worker reads the due time";

    // a callback asked for once the service is up comes at once, on a worker too
    Callbacks late;
    engine.Ads().Initialize(late.Make(engine.GetClock()));
    engine.RunFrame();
    EXPECT_EQ(late.calls.load(), 1);
    EXPECT_EQ(late.offMainThread.load(), 1);
    EXPECT_EQ(seen.calls.load(), 1) << "each callback comes once";
}

TEST(ThreadingHouseAds, OnTheRealClockTheCallbackComesOnAWorkerThread) {
    platform::EngineSettings settings;
    settings.assetsDir = HOLDRACE_TEST_ASSETS;
    settings.realtime = true;
    settings.ads.initializationDelaySeconds = 0.05f;
    platform::Engine engine(settings);
    Callbacks seen;
    engine.Ads().Initialize(seen.Make(engine.GetClock()));
    ASSERT_TRUE(seen.arrived.WaitFor(10'000)) << "the callback came";
    EXPECT_EQ(seen.calls.load(), 1);
    EXPECT_EQ(seen.offMainThread.load(), 1);
    EXPECT_GE(seen.lastAtNs.load(), 50'000'000);
}

}  // namespace

namespace rules_test {
namespace {

class ThreadingAdsManager : public RulesTest {};

TEST_F(ThreadingAdsManager, TheServicesCallbackOnlyHandsTheInterstitialsCreationToTheMainThread) {
    adSettings.initializationDelaySeconds = 1.0f;
    Boot();
    RunUntilIdle();
    auto& ads = Manager<Managers::AdsManager>();
    ASSERT_EQ(ads.interstitial, nullptr);
    platform::InvokePump* pump = MainThreadManager::Pump();
    ASSERT_NE(pump, nullptr);
    const size_t queued = pump->PendingCount();

    // The clock passes the start-up without a frame: the callback runs on its worker while the main
    // thread waits in Advance, and all it leaves is one call queued for the main thread.
    auto& clock = dynamic_cast<platform::VirtualClock&>(engine->GetClock());
    clock.Advance(1'000'000'000);
    EXPECT_EQ(ads.interstitial, nullptr);
    EXPECT_EQ(pump->PendingCount(), queued + 1);

    Frames(1);
    ASSERT_NE(ads.interstitial, nullptr) << "made by the main thread's pass over the queue";
    EXPECT_FALSE(ads.interstitial->IsLoaded()) << "creating is all the callback does: nothing is loaded";
    Seconds(3.0f);
    EXPECT_FALSE(ads.interstitial->IsLoaded());
    EXPECT_EQ(engine->GetHouseAds()->InterstitialsShown(), 0);
}

}  // namespace
}  // namespace rules_test
