/*
 * Checks the tween manager on its own: when a tween reads its start, what it writes in an update,
 * how delays, cycles and kills shape its end, and what handles do afterwards. Tests create tweens
 * over plain variables through getters and setters, step them by hand with Update, and compare
 * values, write counts and callback counts. The global allocation functions are replaced for the
 * whole program so that one test can show that running tweens use no heap; they count only while a
 * watch is alive on the same thread.
 */
#include <gtest/gtest.h>

#include <atomic>
#include <cmath>
#include <cstdlib>
#include <new>
#include <stdexcept>
#include <vector>

#include "platform/handle.h"
#include "platform/log.h"
#include "platform/scene.h"
#include "platform/tween.h"

using namespace platform;

// Counts operator new calls made on a thread while it asks to (AllocationWatch below). Replacing the
// global allocation functions is how a test program sees allocations. Every non-aligned form is
// replaced, all on malloc/free, so memory from any form may be released through any other as before;
// the aligned forms keep the library's own pair.
namespace {
// One pair per thread, so allocations on other threads are not counted and no locking is needed.
thread_local bool t_counting = false;
thread_local long t_allocations = 0;

// Returns null on failure and leaves it to each caller to throw or pass the null on. The attempt
// is counted before the memory is requested.
void* CountedAllocate(std::size_t size) noexcept {
    if (t_counting)
        ++t_allocations;
    // malloc(0) may return null, which the throwing form would take for lack of memory, so an
    // empty request asks for one byte.
    return std::malloc(size ? size : 1);
}
}  // namespace

// The throwing form must not return null, as its callers do not test for it.
void* operator new(std::size_t size) {
    if (void* p = CountedAllocate(size))
        return p;
    throw std::bad_alloc();
}
// Forwards to the single-object form, which counts, so an array is counted once.
void* operator new[](std::size_t size) {
    return ::operator new(size);
}
// Passes null through, as callers of the nothrow form expect.
void* operator new(std::size_t size, const std::nothrow_t&) noexcept {
    return CountedAllocate(size);
}
void* operator new[](std::size_t size, const std::nothrow_t&) noexcept {
    return CountedAllocate(size);
}
// free accepts null, as operator delete must.
void operator delete(void* p) noexcept {
    std::free(p);
}
void operator delete[](void* p) noexcept {
    std::free(p);
}
// The size goes unused because free does not need it. Without these sized forms a compiler may
// call the library's own.
void operator delete(void* p, std::size_t) noexcept {
    std::free(p);
}
void operator delete[](void* p, std::size_t) noexcept {
    std::free(p);
}
// Called only when a constructor throws after a nothrow new.
void operator delete(void* p, const std::nothrow_t&) noexcept {
    std::free(p);
}
void operator delete[](void* p, const std::nothrow_t&) noexcept {
    std::free(p);
}

namespace {

// Counts this thread's allocations for as long as it lives. Watches must not be nested: an inner
// one resets the count and turns counting off for the outer one too.
struct AllocationWatch {
    AllocationWatch() {
        // Reset before counting starts, so a new watch begins at 0.
        t_allocations = 0;
        t_counting = true;
    }
    ~AllocationWatch() { t_counting = false; }
    long Count() const { return t_allocations; }
};

// A float that tweens read and write, with a count of the writes.
struct Value {
    float v = 0;
    int writes = 0;
    // Both lambdas hold a pointer to this object, so it must not be moved or destroyed while a
    // tween may still call them.
    std::function<float()> Get() {
        return [this] { return v; };
    }
    std::function<void(float)> Set() {
        return [this](float x) {
            v = x;
            // Counting the writes tells an update that wrote the same number again from one that
            // wrote nothing.
            ++writes;
        };
    }
};

}  // namespace

// The first test reads as the tutorial: a tween does nothing until the manager advances it, reads its
// start when it starts, writes once per update and reports its end once.
TEST(TweenManager, LinearTweenFromStartToEnd) {
    TweenManager tweens;
    // Sets v only; the write count keeps its 0.
    Value value{2.0f};
    int completed = 0;
    Tween t = tweens.To(value.Get(), value.Set(), 6.0f, 1.0f).SetEase(Ease::Linear).OnComplete([&] {
        ++completed;
    });
    EXPECT_TRUE(t.IsActive());
    EXPECT_EQ(value.writes, 0);

    value.v = 10.0f;  // the start is read at the first update, not at creation
    tweens.Update(0.25f);
    // From 10 to 6, a quarter of the way: 10 - 4 × 0.25 = 9. Had the start been read at creation,
    // 2 to 6 would give 3.
    EXPECT_FLOAT_EQ(value.v, 9.0f);
    tweens.Update(0.5f);
    EXPECT_FLOAT_EQ(value.v, 7.0f);
    EXPECT_EQ(completed, 0);
    tweens.Update(0.5f);  // overshooting the duration lands exactly on the end
    EXPECT_FLOAT_EQ(value.v, 6.0f);
    EXPECT_EQ(completed, 1);
    EXPECT_EQ(value.writes, 3);
    EXPECT_FALSE(t.IsActive());
    EXPECT_EQ(tweens.ActiveCount(), 0);

    // A finished tween must neither write nor report again.
    tweens.Update(0.5f);
    EXPECT_EQ(value.writes, 3);
    EXPECT_EQ(completed, 1);
}

TEST(TweenManager, DefaultEaseIsOutQuad) {
    TweenManager tweens;
    Value value;
    tweens.To(value.Get(), value.Set(), 1.0f, 1.0f);
    tweens.Update(0.5f);
    // 1 - 0.5² = 0.75, where a linear tween would stand at 0.5.
    EXPECT_FLOAT_EQ(value.v, 0.75f);
}

TEST(TweenManager, DelayPostponesTheStartAndItsReading) {
    TweenManager tweens;
    Value value;
    tweens.To(value.Get(), value.Set(), 10.0f, 1.0f).SetEase(Ease::Linear).SetDelay(0.5f);
    tweens.Update(0.25f);
    EXPECT_EQ(value.writes, 0);
    value.v = 2.0f;       // moved during the delay: the tween starts from here
    tweens.Update(0.5f);  // 0.25 s of delay left, then 0.25 s of the tween
    // A quarter of the way from 2 to 10. Time left over from the delay is passed on to the tween
    // and not lost.
    EXPECT_FLOAT_EQ(value.v, 4.0f);
}

TEST(TweenManager, AStartTimeBeginsTheCyclesPartWayThroughAfterTheDelay) {
    struct Case {
        const char* what;
        LoopType type;
        float delay, startTime;
        std::vector<float> expected;  // after each update of 0.25 s (duration 1 s, 0 → 10, linear)
    } cases[] = {
        {"a quarter in", LoopType::Restart, 0, 0.25f, {5, 7.5f, 0, 2.5f}},
        {"into the way back of a yoyo", LoopType::Yoyo, 0, 1.5f, {2.5f, 0, 2.5f}},
        {"whole cycles are skipped too", LoopType::Restart, 0, 3.25f, {5, 7.5f}},
        {"after the delay, which it does not shorten", LoopType::Restart, 0.5f, 0.25f, {0, 2.5f, 5, 7.5f}},
        {"a negative time counts as none", LoopType::Restart, 0, -2, {2.5f, 5}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        TweenManager tweens;
        Value value;
        tweens.To(value.Get(), value.Set(), 10.0f, 1.0f)
            .SetEase(Ease::Linear)
            .SetLoops(-1, c.type)
            .SetDelay(c.delay)
            .SetStartTime(c.startTime);
        // A start of 1.5 s in a yoyo stands halfway back at 5, so the first update shows 2.5. With
        // a delay of 0.5 s the second update ends the delay exactly and shows the 2.5 that the
        // start time alone gives.
        for (size_t i = 0; i < c.expected.size(); ++i) {
            tweens.Update(0.25f);
            EXPECT_NEAR(value.v, c.expected[i], 1e-5f) << "update " << i;
        }
    }
    // Once the tween has begun, a start time changes nothing.
    TweenManager tweens;
    Value value;
    Tween t = tweens.To(value.Get(), value.Set(), 10.0f, 1.0f).SetEase(Ease::Linear);
    tweens.Update(0.25f);
    t.SetStartTime(0.5f);
    tweens.Update(0.25f);
    // Half a second of progress. Adding the late start time would have carried the tween to its
    // end at 10.
    EXPECT_FLOAT_EQ(value.v, 5.0f);
}

TEST(TweenManager, LoopTypes) {
    struct Case {
        LoopType type;
        int loops;
        std::vector<float> expected;  // after each update of 0.5 s (duration 1 s, 0 → 10, linear)
        bool activeAfter;
    } cases[] = {
        {LoopType::Restart, 2, {5, 0, 5, 10}, false},
        {LoopType::Yoyo, 2, {5, 10, 5, 0}, false},
        {LoopType::Yoyo, 3, {5, 10, 5, 0, 5, 10}, false},
        {LoopType::Incremental, 2, {5, 10, 15, 20}, false},
        {LoopType::Yoyo, -1, {5, 10, 5, 0, 5, 10, 5, 0}, true},
        {LoopType::Incremental, -1, {5, 10, 15, 20, 25}, true},
        {LoopType::Restart, 0, {5, 10}, false},  // 0 cycles count as one
    };
    // At the end of a cycle Restart already shows the start of the next one, 0, except after the
    // last cycle, where it stays on 10. Two yoyo cycles end back at 0 and three at 10. Incremental
    // adds 10 for each finished cycle.
    for (const Case& c : cases) {
        SCOPED_TRACE(::testing::Message() << "type " << static_cast<int>(c.type) << ", loops " << c.loops);
        TweenManager tweens;
        Value value;
        int completed = 0;
        Tween t = tweens.To(value.Get(), value.Set(), 10.0f, 1.0f)
                      .SetEase(Ease::Linear)
                      .SetLoops(c.loops, c.type)
                      .OnComplete([&] { ++completed; });
        for (size_t i = 0; i < c.expected.size(); ++i) {
            tweens.Update(0.5f);
            EXPECT_NEAR(value.v, c.expected[i], 1e-5f) << "update " << i;
        }
        EXPECT_EQ(t.IsActive(), c.activeAfter);
        // Endless tweens never report completion, however many cycles pass.
        EXPECT_EQ(completed, c.activeAfter ? 0 : 1);
    }
}

TEST(TweenManager, OneLongUpdateCrossesSeveralCycles) {
    TweenManager tweens;
    Value value;
    int completed = 0;
    tweens.To(value.Get(), value.Set(), 10.0f, 1.0f)
        .SetEase(Ease::Linear)
        .SetLoops(3, LoopType::Yoyo)
        .OnComplete([&] { ++completed; });
    tweens.Update(2.25f);  // third cycle runs forward again
    EXPECT_NEAR(value.v, 2.5f, 1e-5f);
    // The skipped cycles are not written one by one: an update writes once, for the time it ends
    // on.
    EXPECT_EQ(value.writes, 1);
    // Far past the end. The third yoyo cycle runs forward, so it finishes on 10.
    tweens.Update(5.0f);
    EXPECT_NEAR(value.v, 10.0f, 1e-5f);
    EXPECT_EQ(completed, 1);
}

TEST(TweenManager, CyclesFarShorterThanAFrameAllPassInIt) {
    // 0.02 s over 1e-30 s cycles is more cycles than an int64 holds: the count must not wrap.
    TweenManager tweens;
    Value value;
    int completed = 0;
    tweens.To(value.Get(), value.Set(), 1.0f, 1e-30f)
        .SetEase(Ease::Linear)
        .SetLoops(3, LoopType::Incremental)
        .OnComplete([&] { ++completed; });
    Value endless;
    tweens.To(endless.Get(), endless.Set(), 1.0f, 1e-30f)
        .SetEase(Ease::Linear)
        .SetLoops(-1, LoopType::Incremental);
    // About 2e28 cycles pass here, while an int64 ends near 9.2e18.
    tweens.Update(0.02f);
    EXPECT_EQ(completed, 1);
    EXPECT_FLOAT_EQ(value.v, 3.0f) << "three cycles of one";
    // The exact value means little at this scale, so the test asks only for a finite one that has
    // moved on by at least one cycle.
    EXPECT_TRUE(std::isfinite(endless.v) && endless.v >= 1.0f) << endless.v;
}

TEST(TweenManager, ZeroDurationCompletesOnTheNextUpdate) {
    TweenManager tweens;
    Value value{1.0f};
    int completed = 0;
    Tween t = tweens.To(value.Get(), value.Set(), 5.0f, 0.0f).OnComplete([&] { ++completed; });
    // Even with no duration, nothing is written at creation.
    EXPECT_FLOAT_EQ(value.v, 1.0f);
    tweens.Update(0.0f);  // even a frame that advances no time
    EXPECT_FLOAT_EQ(value.v, 5.0f);
    EXPECT_EQ(completed, 1);
    EXPECT_FALSE(t.IsActive());

    log::Capture capture;
    tweens.To(value.Get(), value.Set(), 7.0f, -2.0f);  // content error: behaves as zero
    // The warning comes from the call that creates the tween, before any update.
    EXPECT_EQ(capture.CountContaining("duration -2"), 1);
    tweens.Update(0.02f);
    EXPECT_FLOAT_EQ(value.v, 7.0f);
}

TEST(TweenManager, KillStopsWhereItStandsAndKillCompleteJumpsToTheEnd) {
    TweenManager tweens;
    Value a, b, waiting{3.0f};
    int completedA = 0, completedB = 0, completedWaiting = 0;
    Tween ta =
        tweens.To(a.Get(), a.Set(), 10.0f, 1.0f).SetEase(Ease::Linear).OnComplete([&] { ++completedA; });
    Tween tb = tweens.To(b.Get(), b.Set(), 10.0f, 1.0f)
                   .SetEase(Ease::Linear)
                   .SetLoops(2, LoopType::Incremental)
                   .OnComplete([&] { ++completedB; });
    Tween tw = tweens.To(waiting.Get(), waiting.Set(), 4.0f, 1.0f).SetDelay(5.0f).OnComplete([&] {
        ++completedWaiting;
    });
    // Brings the first two to 5 while the third is still waiting out its delay.
    tweens.Update(0.5f);

    ta.Kill();
    EXPECT_FLOAT_EQ(a.v, 5.0f);
    EXPECT_EQ(completedA, 0);
    // Two incremental cycles from 0 end at 20, so the jump goes to the end of the whole tween and
    // not to the 10 of the current cycle.
    tb.Kill(true);  // the end of the last cycle, and the callback before Kill returns
    EXPECT_FLOAT_EQ(b.v, 20.0f);
    EXPECT_EQ(completedB, 1);
    tw.Kill(true);  // still in its delay: reads its start, then ends
    EXPECT_FLOAT_EQ(waiting.v, 4.0f);
    EXPECT_EQ(completedWaiting, 1);

    // Handles of ended tweens are inert: nothing moves and nothing fires again.
    tb.Kill(true);
    // Setters on an ended tween still return a handle, so a chain stays valid and merely has no
    // effect.
    ta.Play().SetEase(Ease::InBack).SetLoops(-1);
    tweens.Update(0.5f);
    EXPECT_FLOAT_EQ(a.v, 5.0f);
    EXPECT_FLOAT_EQ(b.v, 20.0f);
    EXPECT_EQ(completedB, 1);
    EXPECT_FALSE(ta.IsActive());
    EXPECT_FALSE(ta.IsPlaying());
    // A handle that never had a tween behaves like one whose tween has ended.
    EXPECT_FALSE(Tween().IsActive());
}

TEST(TweenManager, AHandleNeverReachesALaterTweenInTheSameStorage) {
    TweenManager tweens;
    Value a, b;
    Tween old = tweens.To(a.Get(), a.Set(), 1.0f, 0.0f);
    tweens.Update(0.1f);  // old completes and its storage is freed
    Tween fresh = tweens.To(b.Get(), b.Set(), 10.0f, 1.0f).SetEase(Ease::Linear);
    // A handle that knew only its place in storage would stop the new tween here.
    old.Pause();
    old.Kill();
    tweens.Update(0.5f);
    EXPECT_TRUE(fresh.IsPlaying());
    EXPECT_FLOAT_EQ(b.v, 5.0f);
}

TEST(TweenManager, PauseHoldsTheTweenAndPlayResumesIt) {
    TweenManager tweens;
    Value value, delayed;
    Tween t = tweens.To(value.Get(), value.Set(), 10.0f, 1.0f).SetEase(Ease::Linear);
    Tween d = tweens.To(delayed.Get(), delayed.Set(), 10.0f, 1.0f).SetEase(Ease::Linear).SetDelay(0.5f);
    // Leaves the first at 2.5 and uses up half of the second one's delay.
    tweens.Update(0.25f);
    t.Pause();
    d.Pause();
    EXPECT_FALSE(t.IsPlaying());
    EXPECT_TRUE(t.IsActive());
    tweens.Update(5.0f);
    EXPECT_FLOAT_EQ(value.v, 2.5f);
    EXPECT_EQ(delayed.writes, 0);  // the delay does not run out while paused either
    t.Play();
    d.Play();
    tweens.Update(0.5f);
    // The first goes on from 0.25 s to 0.75 s. The second spends 0.25 s on the rest of its delay
    // and the other 0.25 s moving, which gives 2.5.
    EXPECT_FLOAT_EQ(value.v, 7.5f);
    EXPECT_FLOAT_EQ(delayed.v, 2.5f);
}

TEST(TweenManager, TweensCreatedDuringAnUpdateStartOnTheNextOne) {
    TweenManager tweens;
    Value first, second, third;
    bool thirdCreated = false;
    // With no duration this completes in the first update, so its callback creates a tween while
    // that update is under way.
    tweens.To(first.Get(), first.Set(), 1.0f, 0.0f).OnComplete([&] {
        tweens.To(second.Get(), second.Set(), 10.0f, 1.0f).SetEase(Ease::Linear);
    });
    tweens.To(first.Get(), first.Set(), 1.0f, 1.0f).OnUpdate([&] {
        // The callback runs on each update, and the flag keeps it from creating another tween
        // every time.
        if (thirdCreated)
            return;
        thirdCreated = true;
        tweens.To(third.Get(), third.Set(), 10.0f, 0.0f);
    });
    tweens.Update(0.5f);
    EXPECT_EQ(second.writes, 0);
    EXPECT_EQ(third.writes, 0);
    // The completed one is gone; the one-second tween and the two new ones remain.
    EXPECT_EQ(tweens.ActiveCount(), 3);
    tweens.Update(0.5f);
    EXPECT_FLOAT_EQ(second.v, 5.0f);
    EXPECT_FLOAT_EQ(third.v, 10.0f);
}

TEST(TweenManager, CallbacksMayKillTheirOwnAndOtherTweens) {
    TweenManager tweens;
    Value a, b, c;
    // Declared first because the callback below captures them by reference. They are filled in
    // before the update that runs it.
    Tween tb, tc;
    Tween ta = tweens.To(a.Get(), a.Set(), 10.0f, 1.0f).SetEase(Ease::Linear);
    ta.OnUpdate([&] {
        ta.Kill();      // itself, from inside its own callback
        tb.Kill(true);  // a later one, completed from here
    });
    tb = tweens.To(b.Get(), b.Set(), 10.0f, 1.0f);
    tc = tweens.To(c.Get(), c.Set(), 10.0f, 1.0f).SetEase(Ease::Linear);
    // The first tween writes 5 before its callback runs. The second is completed from there, ahead
    // of its own turn, and must then be skipped, hence a single write. The third still gets its
    // normal update.
    tweens.Update(0.5f);
    EXPECT_FLOAT_EQ(a.v, 5.0f);
    EXPECT_FLOAT_EQ(b.v, 10.0f);
    EXPECT_EQ(b.writes, 1);
    EXPECT_FLOAT_EQ(c.v, 5.0f);
    EXPECT_EQ(tweens.ActiveCount(), 1);
}

TEST(TweenManager, TargetsAreKilledPausedAndPlayedTogether) {
    TweenManager tweens;
    // Both hold 0, so only their addresses tell the two targets apart.
    int door = 0, lamp = 0;
    Value a, b, other;
    int completed = 0;
    tweens.To(a.Get(), a.Set(), 10.0f, 1.0f).SetEase(Ease::Linear).SetTarget(&door);
    tweens.To(b.Get(), b.Set(), 10.0f, 1.0f).SetEase(Ease::Linear).SetTarget(&door).OnComplete([&] {
        ++completed;
    });
    tweens.To(other.Get(), other.Set(), 10.0f, 1.0f).SetEase(Ease::Linear).SetTarget(&lamp);

    // The group calls return how many tweens they reached.
    EXPECT_EQ(tweens.Pause(&door), 2);
    tweens.Update(0.5f);
    EXPECT_EQ(a.writes + b.writes, 0);
    EXPECT_FLOAT_EQ(other.v, 5.0f);
    EXPECT_EQ(tweens.Play(&door), 2);
    tweens.Update(0.25f);
    EXPECT_FLOAT_EQ(a.v, 2.5f);

    EXPECT_EQ(tweens.Kill(&door, true), 2);
    EXPECT_FLOAT_EQ(a.v, 10.0f);
    // Both tweens jump to their end, but only one of them has a completion callback.
    EXPECT_EQ(completed, 1);
    EXPECT_EQ(tweens.Kill(&door), 0);
    EXPECT_EQ(tweens.ActiveCount(), 1);
}

TEST(TweenManager, VectorsRotationsAndColours) {
    TweenManager tweens;
    Vector3 position{1, 0, 0};
    Quaternion rotation = Quaternion::Identity();
    Color color = Color::Black();
    // Relative, so the end is (1, 0, 0) plus (0, 2, 0): x stays at 1 and y passes 1 halfway.
    tweens.To([&] { return position; }, [&](Vector3 p) { position = p; }, Vector3{0, 2, 0}, 1.0f)
        .SetEase(Ease::Linear)
        .SetRelative();
    tweens
        .To([&] { return rotation; }, [&](Quaternion q) { rotation = q; }, Quaternion::Euler(0, 90, 0), 1.0f)
        .SetEase(Ease::Linear);
    tweens.To([&] { return color; }, [&](Color c) { color = c; }, Color{1, 0.5f, 0, 0}, 1.0f)
        .SetEase(Ease::Linear);
    tweens.Update(0.5f);
    EXPECT_NEAR(position.x, 1.0f, 1e-6f);
    EXPECT_NEAR(position.y, 1.0f, 1e-6f);
    EXPECT_NEAR(Quaternion::Angle(rotation, Quaternion::Euler(0, 45, 0)), 0.0f, 0.05f);
    EXPECT_NEAR(color.r, 0.5f, 1e-6f);
    EXPECT_NEAR(color.g, 0.25f, 1e-6f);
    // Black starts with an alpha of 1 and the target's is 0, so the fade stands at 0.5.
    EXPECT_NEAR(color.a, 0.5f, 1e-6f);
    tweens.Update(0.5f);
    EXPECT_NEAR(position.y, 2.0f, 1e-6f);
    EXPECT_NEAR(Quaternion::Angle(rotation, Quaternion::Euler(0, 90, 0)), 0.0f, 0.05f);
}

TEST(TweenManager, IncrementalRotationKeepsTurningTheSameWay) {
    TweenManager tweens;
    Quaternion rotation = Quaternion::Identity();
    tweens
        .To([&] { return rotation; }, [&](Quaternion q) { rotation = q; }, Quaternion::Euler(0, 90, 0), 1.0f)
        .SetEase(Ease::Linear)
        .SetLoops(-1, LoopType::Incremental);
    tweens.Update(2.5f);  // two quarter turns done, half of the third
    // The turn has to be repeated cycle by cycle: 2.5 × 90 = 225, whereas the short way from 0 to
    // 225 degrees would be 135 backwards.
    EXPECT_NEAR(Quaternion::Angle(rotation, Quaternion::Euler(0, 225, 0)), 0.0f, 0.05f);
}

TEST(TweenManager, BoundTweenStopsSilentlyWhenItsObjectIsDestroyed) {
    TweenManager tweens;
    Scene scene;
    SceneObject& box = scene.CreateObject("box");
    int completed = 0, updates = 0;
    // Needs no BindTo: a tween made from a transform ends with that transform's object.
    Tween move = tweens.LocalMoveTo(box.GetTransform(), {0, 0, 10}, 1.0f).SetEase(Ease::Linear).OnUpdate([&] {
        ++updates;
    });
    move.OnComplete([&] { ++completed; });
    Vector3 watched;
    // A raw pointer that the setter goes through. Only the BindTo below keeps that setter from
    // running once the transform is gone.
    Transform* raw = &box.GetTransform();
    tweens
        .To([&] { return watched; }, [&, raw](Vector3 p) { watched = raw->LocalPosition() + p; },
            Vector3::One(), 1.0f)
        .BindTo(box);
    tweens.Update(0.5f);
    EXPECT_FLOAT_EQ(box.GetTransform().LocalPosition().z, 5.0f);

    scene.Destroy(box);
    tweens.Update(0.1f);  // destruction is carried out at the end of the frame: still running
    EXPECT_EQ(updates, 2);
    scene.FlushDestroyed();
    EXPECT_FALSE(move.IsActive());
    EXPECT_EQ(tweens.ActiveCount(), 0);
    move.Kill(true);  // would write through the dead transform if it did anything
    tweens.Update(0.1f);
    EXPECT_EQ(updates, 2);
    // Ending through destruction is not completion, so the callback stays silent, even after the
    // Kill above that asks for completion.
    EXPECT_EQ(completed, 0);
}

TEST(TweenManager, SetterThatThrowsStopsOnlyItsOwnTween) {
    TweenManager tweens;
    Scene scene;
    // Emptied when FlushDestroyed removes the object, so using it later throws.
    Handle<SceneObject> gone(&scene.CreateObject("gone"));
    scene.Destroy(*gone);
    scene.FlushDestroyed();
    Value other;
    // Not bound: the setter reaches through an empty handle, which throws.
    Tween unbound = tweens.To([] { return 0.0f; },
                              [gone](float x) {
                                  gone->GetTransform().SetLocalScale({x, x, x});
                              },
                              1.0f, 1.0f);
    tweens.To(other.Get(), other.Set(), 10.0f, 1.0f).SetEase(Ease::Linear);
    log::Capture capture;
    // The exception must not leave Update. It is logged and ends its own tween, and the next tween
    // is still advanced in the same call.
    tweens.Update(0.5f);
    EXPECT_FALSE(unbound.IsActive());
    EXPECT_EQ(capture.CountContaining("destroyed object"), 1);
    EXPECT_FLOAT_EQ(other.v, 5.0f);
}

TEST(TweenManager, RunningTweensAllocateNothingPerUpdate) {
    TweenManager tweens;
    Scene scene;
    SceneObject& box = scene.CreateObject("box");
    Value a, b;
    Color color;
    // The four tweens differ in value type, loop type and easing, and one has a callback, so that
    // the common paths of an update are all covered by the count.
    tweens.To(a.Get(), a.Set(), 10.0f, 1.0f).SetLoops(-1, LoopType::Yoyo).OnUpdate([&] { ++b.writes; });
    tweens.To([&] { return color; }, [&](Color c) { color = c; }, Color::White(), 0.3f)
        .SetLoops(-1, LoopType::Incremental)
        .SetEase(Ease::InOutElastic);
    tweens.LocalRotateTo(box.GetTransform(), Quaternion::Euler(0, 90, 0), 0.7f).SetLoops(-1);
    // Because of its delay this one reads its start inside the counted loop, so that reading must
    // not allocate either.
    tweens.LocalMoveTo(box.GetTransform(), {1, 2, 3}, 0.5f).SetLoops(-1, LoopType::Yoyo).SetDelay(0.2f);
    tweens.Update(0.016f);  // first update: starts read their values

    long allocations;
    {
        AllocationWatch watch;
        // 3.2 s in all, so each of the four passes the end of several cycles while being watched.
        for (int i = 0; i < 200; ++i) tweens.Update(0.016f);
        // Copied out before the watch ends, so the check runs with counting off and cannot add
        // allocations of its own.
        allocations = watch.Count();
    }
    EXPECT_EQ(allocations, 0);
    EXPECT_EQ(tweens.ActiveCount(), 4);
}
