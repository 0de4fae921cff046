// The TweenAnimation component: one local move, turn or scale tween of its own object.
#include "platform/log.h"
#include "platform/tween.h"

namespace platform {

TweenAnimation::TweenAnimation(const TweenAnimationSettings& settings, TweenManager* manager)
    : TweenAnimationSettings(settings), manager_(manager) {}

// A manager given to the constructor wins; otherwise the scene is asked on each call. The result
// can be null, which Start checks.
TweenManager* TweenAnimation::Manager() {
    if (manager_)
        return manager_;
    return GetScene().Tweens();
}

// Builds a new tween from the current settings and stores its handle in tween_. Both early returns
// leave started_ false, so a later Play tries again.
void TweenAnimation::Start() {
    TweenManager* manager = Manager();
    if (!manager) {
        log::Warning("[TweenAnimation::Play] '{0}' has no engine to run on; the animation does not play",
                     Object().Name());
        return;
    }
    float seconds = duration;
    // The negated comparison also catches NaN, which `seconds <= 0` would let through.
    if (!(seconds > 0)) {
        // A cycle of no time would jump between its ends every frame.
        log::Warning("[TweenAnimation::Play] {0}: duration {1} is not a number of seconds above 0; using {2}",
                     Where("duration"), duration, MinDuration);
        seconds = MinDuration;
    }
    Transform* t = &GetTransform();
    // Read once, before the first tween writes anything, and kept across restarts. Reading it
    // again on a restart could pick up values an interrupted run had left behind.
    if (!hasOrigin_) {
        hasOrigin_ = true;
        originPosition_ = t->LocalPosition();
        originRotation_ = t->LocalRotation();
        originScale_ = t->LocalScale();
    }
    switch (kind) {
        case TweenAnimationKind::Move:
            tween_ = manager->To([t] { return t->LocalPosition(); },
                                 [t](Vector3 p) { t->SetLocalPosition(p); }, endValue, seconds);
            tween_.SetRelative(relative);
            break;
        case TweenAnimationKind::Scale:
            tween_ = manager->To([t] { return t->LocalScale(); }, [t](Vector3 s) { t->SetLocalScale(s); },
                                 endValue, seconds);
            tween_.SetRelative(relative);
            break;
        case TweenAnimationKind::Rotate:
            if (relative) {
                // A turn "by" is tweened as Euler degrees from the rotation found at the start, so
                // [0, 360, 0] is a whole turn rather than no change at all (as a rotation-to-rotation
                // slerp would see it). The getter runs exactly once, when the tween starts.
                tween_ = manager->To(
                    [this, t] {
                        // Kept in the component because the setter needs the same base on each
                        // later frame. Returning zero makes the tweened value the degrees turned
                        // so far.
                        turnBase_ = t->LocalRotation();
                        return Vector3::Zero();
                    },
                    [this, t](Vector3 degrees) {
                        t->SetLocalRotation(turnBase_ * Quaternion::Euler(degrees));
                    },
                    endValue, seconds);
            } else {
                // This form takes the shorter arc: from no rotation, an endValue of [0, 270, 0]
                // turns 90 degrees the other way.
                tween_ = manager->To([t] { return t->LocalRotation(); },
                                     [t](Quaternion q) { t->SetLocalRotation(q); },
                                     Quaternion::Euler(endValue), seconds);
            }
            break;
        default:
            log::Error("[TweenAnimation::Play] '{0}': unknown kind {1}; the animation does not play",
                       Object().Name(), static_cast<int>(kind));
            return;
    }
    // These calls must come before the tween's first advance, since the delay and start time can't
    // be changed after it. Binding to this component ends the tween with it, so the captured
    // `this` and `t` are not used afterwards.
    tween_.SetEase(ease)
        .SetDelay(delay)
        .SetStartTime(startTime)
        .SetLoops(loops, loopType)
        .SetTarget(&Object())
        .BindTo(*this);
    started_ = true;
}

// Builds the tween on the first call and resumes it on later ones. wantPlaying_ records the wish
// even while the object is inactive, so OnEnabled can act on it.
void TweenAnimation::Play() {
    commanded_ = true;
    wantPlaying_ = true;
    // An inactive handle means either that no tween was built yet or that the last one ended;
    // started_ tells the two apart.
    if (!tween_.IsActive()) {
        if (started_)
            return;  // finished; Restart plays it again
        Start();
    }
    if (IsEffective()) {
        tween_.Play();
    } else {
        tween_.Pause();  // until the object is active again
    }
}

// Clearing wantPlaying_ keeps OnEnabled from resuming the tween, and commanded_ makes a Pause
// before the first enable override autoplay.
void TweenAnimation::Pause() {
    commanded_ = true;
    wantPlaying_ = false;
    tween_.Pause();
}

// Kills without completing, puts the animated property back to its origin and clears started_ so
// that Play builds a fresh tween. Changed settings therefore take effect here.
void TweenAnimation::Restart() {
    tween_.Kill();
    if (hasOrigin_) {
        Transform& t = GetTransform();
        switch (kind) {
            case TweenAnimationKind::Move:
                t.SetLocalPosition(originPosition_);
                break;
            case TweenAnimationKind::Rotate:
                t.SetLocalRotation(originRotation_);
                break;
            case TweenAnimationKind::Scale:
                t.SetLocalScale(originScale_);
                break;
        }
    }
    started_ = false;
    Play();
}

bool TweenAnimation::IsPlaying() const {
    return wantPlaying_ && IsEffective() && tween_.IsPlaying();
}

void TweenAnimation::OnEnabled() {
    if (!everEnabled_) {
        everEnabled_ = true;
        if (autoplay && !commanded_) {
            Play();
            return;
        }
    }
    // Resumes what OnDisabled paused. On a handle whose tween has ended this does nothing.
    if (wantPlaying_)
        tween_.Play();
}

// wantPlaying_ stays as it is, which is how OnEnabled knows whether to resume.
void TweenAnimation::OnDisabled() {
    tween_.Pause();
}

void TweenAnimation::OnRemoved() {
    tween_.Kill();
}

namespace {
template <class F>
void ForEachAnimation(SceneObject& root, F&& f) {
    root.VisitTree(true, [&](SceneObject& o) {
        for (const auto& c : o.Components())
            if (auto* a = dynamic_cast<TweenAnimation*>(c.get()))
                f(*a);
        return true;
    });
}
}  // namespace

// Follows the rules of Play, so animations that have already finished stay finished.
void TweenAnimation::PlayAll(SceneObject& root) {
    ForEachAnimation(root, [](TweenAnimation& a) { a.Play(); });
}

void TweenAnimation::PauseAll(SceneObject& root) {
    ForEachAnimation(root, [](TweenAnimation& a) { a.Pause(); });
}

}  // namespace platform
