// The tween pool and its per-frame advance.
#include <cmath>
#include <type_traits>
#include <utility>
#include <variant>

#include "platform/log.h"
#include "platform/tween.h"

namespace platform {

namespace {

// Value arithmetic per tweened type. Interpolation is unclamped so Back and Elastic can overshoot.
float Lerp(float a, float b, float t) {
    return a + (b - a) * t;
}
Vector3 Lerp(Vector3 a, Vector3 b, float t) {
    return Vector3::LerpUnclamped(a, b, t);
}
Color Lerp(Color a, Color b, float t) {
    return a + (b - a) * t;
}
Quaternion Lerp(Quaternion a, Quaternion b, float t) {
    // Shorter-arc slerp that keeps going past the ends (Quaternion::Slerp clamps t).
    float d = Quaternion::Dot(a, b);
    // A quaternion and its negation are the same rotation, so flipping the sign when the dot
    // product is negative selects the shorter arc.
    if (d < 0) {
        b = {-b.x, -b.y, -b.z, -b.w};
        d = -d;
    }
    // For nearly equal rotations sin(theta) approaches zero and the divisions below lose
    // precision. A normalized linear blend is practically the same over so small an arc.
    if (d > 0.9995f)
        return Quaternion{a.x + (b.x - a.x) * t, a.y + (b.y - a.y) * t, a.z + (b.z - a.z) * t,
                          a.w + (b.w - a.w) * t}
            .Normalized();
    float theta = std::acos(std::min(d, 1.0f));
    float s = std::sin(theta);
    float wa = std::sin((1 - t) * theta) / s, wb = std::sin(t * theta) / s;
    return Quaternion{a.x * wa + b.x * wb, a.y * wa + b.y * wb, a.z * wa + b.z * wb, a.w * wa + b.w * wb}
        .Normalized();
}

float Offset(float start, float by) {
    return start + by;
}
Vector3 Offset(Vector3 start, Vector3 by) {
    return start + by;
}
Color Offset(Color start, Color by) {
    return start + by;
}
// The offset is multiplied on the right, so it is applied in the frame of the start rotation.
Quaternion Offset(Quaternion start, Quaternion by) {
    return (start * by).Normalized();
}

// One cycle's change, for incremental loops: `k` cycles on from the start adds k × change (for
// rotations: k turns by the rotation that takes start to end, as an angle about one axis).
template <class T>
struct Step {
    T change{};
    void Measure(T start, T end) { change = end - start; }
    T After(T value, int64_t cycles) const { return value + change * static_cast<float>(cycles); }
};
template <>
struct Step<Quaternion> {
    Vector3 axis = Vector3::Up();
    float degrees = 0;
    // Finds d with d * start = end. It multiplies from the left, and After applies its turn on the
    // same side.
    void Measure(Quaternion start, Quaternion end) {
        Quaternion d = (end * start.Inverse()).Normalized();
        // Choosing the sign with w >= 0 keeps the measured turn at 180 degrees or less.
        if (d.w < 0)
            d = {-d.x, -d.y, -d.z, -d.w};
        Vector3 v{d.x, d.y, d.z};
        float s = v.Magnitude();
        // The vector part has length sin(angle / 2) and w is cos(angle / 2). For a quarter turn
        // both are about 0.7071, atan2 gives 45 degrees, and doubled that is 90. A vector part
        // near zero has no usable axis, so the turn becomes 0 and After returns its input.
        degrees = s < 1e-7f ? 0.0f : 2.0f * std::atan2(s, d.w) * Rad2Deg;
        axis = s < 1e-7f ? Vector3::Up() : v / s;
    }
    Quaternion After(Quaternion value, int64_t cycles) const {
        if (degrees == 0.0f)
            return value;
        // the angle is reduced to one turn first so long endless loops keep their precision
        double turn = std::fmod(static_cast<double>(degrees) * static_cast<double>(cycles), 720.0);
        // With 90 degrees a cycle, cycle 10 gives 900, reduced to 180. A quaternion holds half
        // angles, so 720 rather than 360 is the period after which its sign repeats as well.
        return (Quaternion::AngleAxis(static_cast<float>(turn), axis) * value).Normalized();
    }
};

template <class T>
struct Track {
    std::function<T()> get;
    std::function<void(T)> set;
    T start{};
    // For a relative tween this is the offset until Begin replaces it with the absolute end.
    T end{};
    Step<T> step;
};

}  // namespace

namespace detail {

// One entry of the pool. Create makes it Live, End makes it Dead and Update's sweep makes it Free
// through Release. End also raises generation, so handles issued before it stop resolving at once,
// even though the slot's callbacks are still in place.
struct TweenSlot {
    enum class State : uint8_t { Free, Live, Dead };

    std::variant<std::monostate, Track<float>, Track<Vector3>, Track<Quaternion>, Track<Color>> track;
    std::function<void()> onUpdate;
    std::function<void()> onComplete;
    std::weak_ptr<const void> bound;
    const void* target = nullptr;
    float duration = 0;
    float delay = 0;
    float skip = 0;     // seconds of cycles the first advance after the delay adds
    float time = 0;     // seconds into the current cycle
    int64_t cycle = 0;  // cycles completed so far
    int loops = 1;      // total cycles; < 0 endless
    uint32_t generation = 0;
    State state = State::Free;
    Ease ease = DefaultEase;
    LoopType loopType = LoopType::Restart;
    // An expired weak pointer looks the same as one that was never set, so this flag records that
    // a binding was made.
    bool hasBound = false;
    bool paused = false;
    bool started = false;
    bool relative = false;
};

}  // namespace detail

// ------------------------------------------------------------------------------------------------
// Tween (the handle)

detail::TweenSlot* Tween::Resolve() const {
    // The lifetime token is checked before manager_ is followed, which lets a handle outlive its
    // manager.
    if (!manager_ || managerLife_.expired())
        return nullptr;
    return manager_->Resolve(index_, generation_);
}

// Like the other setters, this does nothing on an ended tween and returns the handle for chaining.
// The curve may change while the tween runs; the next Apply uses the new one.
Tween& Tween::SetEase(Ease ease) {
    if (auto* s = Resolve())
        s->ease = ease;
    return *this;
}

Tween& Tween::SetDelay(float seconds) {
    if (auto* s = Resolve(); s && !s->started)
        s->delay = seconds > 0 ? seconds : 0;  // NaN counts as 0 too
    return *this;
}

// Kept apart from the delay because Advance adds it after the delay has run out. It has no effect
// once the tween has started.
Tween& Tween::SetStartTime(float seconds) {
    if (auto* s = Resolve(); s && !s->started)
        s->skip = seconds > 0 ? seconds : 0;  // NaN counts as 0 too
    return *this;
}

Tween& Tween::SetLoops(int loops, LoopType type) {
    if (auto* s = Resolve()) {
        // Zero counts as one cycle. Negative values stay as they are and mean endless.
        s->loops = loops == 0 ? 1 : loops;
        s->loopType = type;
    }
    return *this;
}

Tween& Tween::SetRelative(bool relative) {
    // Begin consumes this flag when it turns the offset into an absolute end, so a later change
    // would have nothing to act on.
    if (auto* s = Resolve(); s && !s->started)
        s->relative = relative;
    return *this;
}

Tween& Tween::OnComplete(std::function<void()> callback) {
    if (auto* s = Resolve())
        s->onComplete = std::move(callback);
    return *this;
}

Tween& Tween::OnUpdate(std::function<void()> callback) {
    if (auto* s = Resolve())
        s->onUpdate = std::move(callback);
    return *this;
}

Tween& Tween::SetTarget(const void* target) {
    if (auto* s = Resolve())
        s->target = target;
    return *this;
}

// Once `life` ends, the tween stops resolving and the next Update ends it without a final write or
// OnComplete.
Tween& Tween::BindTo(const Lifetime& life) {
    if (auto* s = Resolve()) {
        s->bound = life.Weak();
        s->hasBound = true;
    }
    return *this;
}

// With `complete` set, the final value is written and OnComplete runs before this returns;
// otherwise the value stays where it is.
void Tween::Kill(bool complete) {
    if (auto* s = Resolve())
        manager_->Finish(*s, complete);
}

Tween& Tween::Pause() {
    if (auto* s = Resolve())
        s->paused = true;
    return *this;
}

Tween& Tween::Play() {
    if (auto* s = Resolve())
        s->paused = false;
    return *this;
}

// Also true while the delay is still running, since just the paused flag is looked at.
bool Tween::IsPlaying() const {
    auto* s = Resolve();
    return s && !s->paused;
}

bool Tween::IsActive() const {
    return Resolve() != nullptr;
}

// ------------------------------------------------------------------------------------------------
// TweenManager

TweenManager::TweenManager() = default;

TweenManager::~TweenManager() {
    // Handles see the end of lifetime_ first; the slots' callbacks are then destroyed without running.
    lifetime_.End();
}

// Chunks are separate arrays, so a Slot reference stays valid when chunks_ grows. Advance and
// Apply depend on this, as they hold one across callbacks that may create tweens.
TweenManager::Slot& TweenManager::At(uint32_t index) const {
    return chunks_[index / ChunkSize][index % ChunkSize];
}

// A handle resolves while its slot is Live, the generation matches and the bound owner still
// exists. An ended owner therefore takes effect here at once, without waiting for Update to notice
// it.
TweenManager::Slot* TweenManager::Resolve(uint32_t index, uint32_t generation) {
    if (index >= chunks_.size() * ChunkSize)
        return nullptr;
    Slot& s = At(index);
    if (s.state != Slot::State::Live || s.generation != generation || Gone(s))
        return nullptr;
    return &s;
}

bool TweenManager::Gone(const Slot& s) const {
    return s.hasBound && s.bound.expired();
}

void TweenManager::Grow() {
    auto first = static_cast<uint32_t>(chunks_.size() * ChunkSize);
    chunks_.push_back(std::make_unique<Slot[]>(ChunkSize));
    const size_t capacity = chunks_.size() * ChunkSize;
    // Every index list can hold every slot, so no list grows while tweens run or end.
    live_.reserve(capacity);
    pending_.reserve(capacity);
    free_.reserve(capacity);
    // Pushed from the highest index down, because Allocate takes from the back and so hands out
    // the lowest one first.
    for (uint32_t i = ChunkSize; i-- > 0;) free_.push_back(first + i);
}

uint32_t TweenManager::Allocate() {
    if (free_.empty())
        Grow();
    uint32_t index = free_.back();
    free_.pop_back();
    // New tweens wait in pending_ rather than live_, so one created by a callback during Update is
    // first advanced by the next Update.
    pending_.push_back(index);
    return index;
}

// The common body of the To overloads. The getter is not called here: Begin reads the start value
// after any delay, so changes made to the property in the meantime count.
template <class T>
Tween TweenManager::Create(std::function<T()> get, std::function<void(T)> set, T end, float duration) {
    if (!(duration >= 0)) {  // negative or NaN
        log::Warning("[TweenManager::To] duration {0} is not a number of seconds >= 0; using 0", duration);
        duration = 0;
    }
    uint32_t index = Allocate();
    Slot& s = At(index);
    Track<T>& track = s.track.template emplace<Track<T>>();
    track.get = std::move(get);
    track.set = std::move(set);
    track.end = end;
    s.state = Slot::State::Live;
    s.duration = duration;
    s.delay = 0;
    s.skip = 0;
    s.time = 0;
    s.cycle = 0;
    s.loops = 1;
    s.ease = DefaultEase;
    s.loopType = LoopType::Restart;
    // The target, binding and callbacks need no reset, because Release clears them before a slot
    // is reused. The generation has to carry over, or old handles could match the new tween.
    s.hasBound = s.paused = s.started = s.relative = false;
    if (!track.get || !track.set) {
        log::Error("[TweenManager::To] a tween needs both a getter and a setter; it is not started");
        End(s);
    }
    return Tween(this, lifetime_.Weak(), index, s.generation);
}

Tween TweenManager::To(std::function<float()> get, std::function<void(float)> set, float end,
                       float duration) {
    return Create<float>(std::move(get), std::move(set), end, duration);
}
Tween TweenManager::To(std::function<Vector3()> get, std::function<void(Vector3)> set, Vector3 end,
                       float duration) {
    return Create<Vector3>(std::move(get), std::move(set), end, duration);
}
Tween TweenManager::To(std::function<Quaternion()> get, std::function<void(Quaternion)> set, Quaternion end,
                       float duration) {
    return Create<Quaternion>(std::move(get), std::move(set), end, duration);
}
Tween TweenManager::To(std::function<Color()> get, std::function<void(Color)> set, Color end,
                       float duration) {
    return Create<Color>(std::move(get), std::move(set), end, duration);
}

// The lambdas hold a raw Transform pointer. Binding to its object ends the tween with that object,
// before the pointer is used again, and setting the same object as target lets Kill, Pause and
// Play find the tween by it.
Tween TweenManager::LocalMoveTo(Transform& transform, Vector3 end, float duration) {
    Transform* t = &transform;
    return To([t] { return t->LocalPosition(); }, [t](Vector3 v) { t->SetLocalPosition(v); }, end, duration)
        .BindTo(t->Object())
        .SetTarget(&t->Object());
}
Tween TweenManager::LocalRotateTo(Transform& transform, Quaternion end, float duration) {
    Transform* t = &transform;
    return To([t] { return t->LocalRotation(); }, [t](Quaternion q) { t->SetLocalRotation(q); }, end,
              duration)
        .BindTo(t->Object())
        .SetTarget(&t->Object());
}
Tween TweenManager::LocalScaleTo(Transform& transform, Vector3 end, float duration) {
    Transform* t = &transform;
    return To([t] { return t->LocalScale(); }, [t](Vector3 v) { t->SetLocalScale(v); }, end, duration)
        .BindTo(t->Object())
        .SetTarget(&t->Object());
}

// Runs one user callable and turns an exception into the end of that tween, so the rest of the
// update goes on. False means the slot was ended here. True does not promise that it is still
// Live, since the callable may have killed its own tween; callers check the state for that.
template <class F>
bool TweenManager::Guard(Slot& s, const char* what, F&& f) {
    try {
        f();
        return true;
    } catch (const MissingObjectError& e) {
        log::Warning("[TweenManager] a tween stopped: its {0} reached a destroyed object ({1})", what,
                     e.what());
    } catch (const std::exception& e) {
        log::Error("[TweenManager] a tween's {0} threw; the tween is stopped: {1}", what, e.what());
    } catch (...) {
        log::Error("[TweenManager] a tween's {0} threw; the tween is stopped", what);
    }
    End(s);
    return false;
}

void TweenManager::End(Slot& s) {
    // The slot stays allocated (its callbacks may be running) until Update sweeps it.
    s.state = Slot::State::Dead;
    ++s.generation;
}

void TweenManager::Release(uint32_t index) {
    Slot& s = At(index);
    // Destroying the track may run destructors of captured objects, and these may create tweens.
    // The index goes into free_ last, so such a tween can't be given this slot while it is being
    // cleared.
    s.track = std::monostate{};
    s.onUpdate = nullptr;
    s.onComplete = nullptr;
    s.bound.reset();
    s.target = nullptr;
    s.state = Slot::State::Free;
    free_.push_back(index);
}

// Reads the start value, resolves a relative end and measures the change per cycle. Returns false
// when the getter threw or the tween was killed meanwhile; the caller must then leave the slot
// alone.
bool TweenManager::Begin(Slot& s) {
    s.started = true;
    return std::visit(
        [&](auto& track) {
            using T = std::decay_t<decltype(track)>;
            if constexpr (std::is_same_v<T, std::monostate>) {
                return false;
            } else {
                bool read = Guard(s, "getter", [&] { track.start = track.get(); });
                if (!read || s.state != Slot::State::Live)
                    return false;
                if (s.relative)
                    track.end = Offset(track.start, track.end);
                // Has to follow the offset step, because it measures from the absolute end.
                track.step.Measure(track.start, track.end);
                return true;
            }
        },
        s.track);
}

// Computes and writes the value for one point of a cycle, then runs OnUpdate. `cycle` counts from
// 0 and `progress` is the share of that cycle. The slot may be Dead on return, since both
// callables can fail or kill the tween.
void TweenManager::Apply(Slot& s, int64_t cycle, float progress) {
    // Odd Yoyo cycles run the curve itself in reverse: cycle 1 at progress 0.25 evaluates it at
    // 0.75, so the way back mirrors the way out.
    bool backwards = s.loopType == LoopType::Yoyo && (cycle & 1) != 0;
    float eased = Evaluate(s.ease, backwards ? 1.0f - progress : progress);
    bool written = std::visit(
        [&](auto& track) {
            using T = std::decay_t<decltype(track)>;
            if constexpr (std::is_same_v<T, std::monostate>) {
                return false;
            } else {
                auto value = Lerp(track.start, track.end, eased);
                // From 2 to 5 the change is 3. Halfway through cycle 2 on a linear curve, Lerp
                // gives 3.5 and two changes are added, which makes 9.5.
                if (s.loopType == LoopType::Incremental && cycle > 0)
                    value = track.step.After(value, cycle);
                return Guard(s, "setter", [&] { track.set(value); });
            }
        },
        s.track);
    if (!written || s.state != Slot::State::Live || !s.onUpdate)
        return;
    // Called from a local so the callback may replace itself (OnUpdate) without destroying what runs.
    auto callback = std::move(s.onUpdate);
    s.onUpdate = nullptr;
    bool ok = Guard(s, "OnUpdate", callback);
    // If onUpdate is set again by now, the callback installed a replacement, and that one stays.
    if (ok && !s.onUpdate)
        s.onUpdate = std::move(callback);
}

// The common end of Kill and of a tween that ran its course. Without `complete`, or when the bound
// owner is gone, nothing is written and OnComplete does not run.
void TweenManager::Finish(Slot& s, bool complete) {
    if (!complete || Gone(s)) {
        End(s);
        return;
    }
    // A tween completed while still in its delay has no start value yet, and Apply needs one.
    if (!s.started && !Begin(s))
        return;
    if (s.loops >= 0) {
        // The last cycle has index loops - 1. A Yoyo with 2 loops finishes on cycle 1, which runs
        // backwards, so it ends at the start value.
        Apply(s, s.loops - 1, 1.0f);
    } else {
        Apply(s, s.cycle, 1.0f);
    }
    if (s.state != Slot::State::Live)
        return;  // the setter failed or killed it
    // Ended before the callback runs, so inside OnComplete the handle is already inactive and
    // killing it again can't call OnComplete a second time.
    End(s);
    if (auto callback = std::move(s.onComplete)) {
        s.onComplete = nullptr;
        try {
            callback();
        } catch (const std::exception& e) {
            log::Error("[TweenManager] a tween's OnComplete threw: {0}", e.what());
        } catch (...) {
            log::Error("[TweenManager] a tween's OnComplete threw");
        }
    }
}

// Moves one unpaused tween on by dt: first the delay, then Begin with the skipped time, then the
// cycle count and the position within the cycle. Each step may end the tween, after which it
// returns at once.
void TweenManager::Advance(Slot& s, float dt) {
    if (!s.started) {
        if (s.delay > 0) {
            s.delay -= dt;
            if (s.delay > 0)
                return;
            // With 0.1 s of delay left and a frame of 0.25 s, delay becomes -0.15 and the tween
            // starts 0.15 s in.
            dt = -s.delay;  // the part of this frame after the delay ran out
            s.delay = 0;
        }
        if (!Begin(s))
            return;
        // Skipped time may span several cycles. With a duration of 1 s, a skip of 2.5 s begins
        // halfway through the third one, and a tween of 2 loops finishes right away.
        dt += s.skip;
        s.skip = 0;
    }
    const bool endless = s.loops < 0;
    bool done = false;
    float progress = 1.0f;
    if (s.duration <= 0) {
        // Every update finishes one cycle; a finite tween finishes all of them at once.
        if (endless) {
            Apply(s, s.cycle, 1.0f);
            // Counting on lets a Yoyo switch ends and an Incremental tween move one step further
            // with each update.
            ++s.cycle;
            return;
        }
        done = true;
    } else {
        s.time += dt;
        if (s.time >= s.duration) {
            // A cycle far shorter than a frame could pass more often than an int64 holds; capped, an
            // endless loop only lands on a later cycle.
            auto passed = static_cast<int64_t>(std::min(std::floor(s.time / s.duration), 1e9f));
            // Several cycles can pass in one frame. With 3 loops, being in cycle 1 and passing 2
            // more reaches 3, so the tween is done.
            if (!endless && s.cycle + passed >= s.loops) {
                done = true;
            } else {
                // At 2.5 s into a 1 s cycle, 2 cycles are counted and 0.5 s carries over, so no
                // time is lost at the seam. The max keeps rounding from leaving a negative time.
                s.cycle += passed;
                s.time = std::max(0.0f, s.time - static_cast<float>(passed) * s.duration);
            }
        }
        progress = s.time / s.duration;
    }
    if (done) {
        // Finish writes the value at progress 1 exactly, whatever the frame overshot.
        Finish(s, true);
        return;
    }
    Apply(s, s.cycle, progress);
}

void TweenManager::Update(float dt) {
    if (updating_) {
        log::Error("[TweenManager::Update] called from inside a tween callback; ignored");
        return;
    }
    // Negative and NaN steps count as 0. The pass still runs then, so tweens without a delay read
    // their start value and sweeping goes on.
    if (!(dt > 0))
        dt = 0;
    updating_ = true;
    // Tweens created since the last update join now; those created below wait for the next one.
    for (uint32_t index : pending_) live_.push_back(index);
    pending_.clear();
    // By index: callbacks may create tweens, which may add a chunk and re-reserve the lists.
    for (size_t k = 0; k < live_.size(); ++k) {
        Slot& s = At(live_[k]);
        if (s.state != Slot::State::Live)
            continue;
        // An owner that ended since the last update is noticed here, before the getter or setter
        // could reach it.
        if (Gone(s)) {
            End(s);
            continue;
        }
        if (!s.paused)
            Advance(s, dt);
    }
    // Sweep the ended ones, keeping creation order. By index again: releasing destroys callbacks,
    // and whatever they captured could in turn create a tween.
    size_t kept = 0;
    for (size_t k = 0; k < live_.size(); ++k) {
        uint32_t index = live_[k];
        if (At(index).state == Slot::State::Live) {
            // kept never passes k, so compacting in place does not overwrite an entry that is
            // still to be read.
            live_[kept++] = index;
        } else {
            Release(index);
        }
    }
    live_.resize(kept);
    updating_ = false;
}

// Returns how many tweens matched. A null target matches those that have no target set.
int TweenManager::Kill(const void* target, bool complete) {
    int count = 0;
    // Completing runs callbacks that may create tweens; those are not part of this call.
    for (std::vector<uint32_t>* list : {&live_, &pending_}) {
        const size_t n = list->size();
        // By index, because a completion callback may create tweens and the lists may then move to
        // larger storage.
        for (size_t k = 0; k < n; ++k) {
            Slot& s = At((*list)[k]);
            if (s.state != Slot::State::Live || Gone(s) || s.target != target)
                continue;
            // Counted before Finish, so a tween whose final write fails is included.
            ++count;
            Finish(s, complete);
        }
    }
    return count;
}

int TweenManager::Pause(const void* target) {
    return SetPaused(target, true);
}

int TweenManager::Play(const void* target) {
    return SetPaused(target, false);
}

// Covers pending_ too, so tweens created since the last Update are reached. No callbacks run here,
// so the lists can't change during the loop.
int TweenManager::SetPaused(const void* target, bool paused) {
    int count = 0;
    for (const std::vector<uint32_t>* list : {&live_, &pending_})
        for (uint32_t index : *list) {
            Slot& s = At(index);
            if (s.state != Slot::State::Live || Gone(s) || s.target != target)
                continue;
            s.paused = paused;
            ++count;
        }
    return count;
}

// Ends the tweens without final values or OnComplete. Their slots return to the pool in the next
// Update.
void TweenManager::KillAll() {
    for (const std::vector<uint32_t>* list : {&live_, &pending_})
        for (uint32_t index : *list) {
            Slot& s = At(index);
            if (s.state == Slot::State::Live)
                End(s);
        }
}

int TweenManager::ActiveCount() const {
    int count = 0;
    for (const std::vector<uint32_t>* list : {&live_, &pending_})
        for (uint32_t index : *list) {
            const Slot& s = At(index);
            // Paused and delayed tweens count. Those whose bound owner is gone don't, even before
            // Update has ended them.
            if (s.state == Slot::State::Live && !Gone(s))
                ++count;
        }
    return count;
}

}  // namespace platform
