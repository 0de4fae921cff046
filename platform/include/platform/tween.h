// Tweens: values driven from a start to an end over time through a getter and a setter, and the
// TweenAnimation component that content places on objects to move, turn or scale them.
//
//     TweenManager& tweens = *GetScene().Tweens();  // in a component of a running engine's scene
//     Tween t = tweens.To([&] { return alpha; }, [&](float a) { alpha = a; }, 1.0f, 0.3f)
//                   .SetEase(Ease::InOutSine)
//                   .OnComplete([&] { shown = true; });
//     ...
//     t.Kill();  // safe whether or not the tween is still running
//
// Time: every duration and delay is in game seconds; a tween advances only in TweenManager::Update.
// Everything here is main-thread only.
#pragma once

#include <cstdint>
#include <functional>
#include <memory>
#include <optional>
#include <string_view>
#include <vector>

#include "platform/handle.h"
#include "platform/math.h"
#include "platform/scene.h"

namespace platform {

// --- easing ----------------------------------------------------------------------------------------

// clang-format off
/// Shapes of progress over a tween's cycle, one family per line. Back and Elastic overshoot below 0 /
/// above 1 on the way.
enum class Ease : uint8_t {
    Linear,
    InSine, OutSine, InOutSine,
    InQuad, OutQuad, InOutQuad,
    InCubic, OutCubic, InOutCubic,
    InQuart, OutQuart, InOutQuart,
    InExpo, OutExpo, InOutExpo,
    InBack, OutBack, InOutBack,
    InElastic, OutElastic, InOutElastic,
    InBounce, OutBounce, InOutBounce,
};
// clang-format on
inline constexpr int EaseCount = static_cast<int>(Ease::InOutBounce) + 1;

/// The easing of a tween that sets none, and of content that names none.
inline constexpr Ease DefaultEase = Ease::OutQuad;

/// Eased progress for `t` (clamped to 0…1): 0 at 0 and 1 at 1 for every ease.
float Evaluate(Ease ease, float t);
/// The content name of an ease ("InOutSine"); "Linear" for a value outside the enum.
std::string_view EaseName(Ease ease);
/// The ease with exactly this name, or nullopt.
std::optional<Ease> TryParseEase(std::string_view name);
/// The ease with exactly this name; for any other text logs a warning naming it and returns `fallback`.
Ease ParseEase(std::string_view name, Ease fallback = DefaultEase);

// --- tweens ----------------------------------------------------------------------------------------

/// How a tween with several cycles goes on after the first: from the start again, back and forth
/// (odd cycles run the same curve backwards in time), or each cycle continuing from where the last
/// one ended by the same change.
enum class LoopType : uint8_t { Restart, Yoyo, Incremental };

class TweenManager;
namespace detail {
struct TweenSlot;
}

/// A checked reference to one tween, cheap to copy. Once the tween has completed or been killed (or its
/// manager is gone) every operation does nothing and IsActive() is false; a handle never reaches a
/// later tween that happens to reuse the storage. The setters return the handle for chaining and may be
/// called at any time, also from inside the tween's own callbacks.
class Tween {
public:
    /// An empty handle: inactive, every operation does nothing.
    Tween() = default;

    /// The curve of every cycle; takes effect from the next update.
    Tween& SetEase(Ease ease);
    /// Seconds to wait before the start value is read and the tween begins (negative counts as 0).
    /// Ignored once the tween has started.
    Tween& SetDelay(float seconds);
    /// Starts the tween `seconds` into its cycles: the update in which it begins (after its delay)
    /// moves it on by that much more, so a loop can begin part-way through (negative counts as 0).
    /// Ignored once the tween has started.
    Tween& SetStartTime(float seconds);
    /// Total number of cycles: 1 plays once, −1 (any negative) loops until killed; 0 counts as 1.
    Tween& SetLoops(int loops, LoopType type = LoopType::Restart);
    /// The end value counts from the start value read when the tween starts: added to it for floats,
    /// vectors and colours, applied after it (start * end) for rotations. Ignored once started.
    Tween& SetRelative(bool relative = true);
    /// Runs once, right after the setter has written the final value: inside TweenManager::Update,
    /// or inside Kill(true). Not run when the tween is killed otherwise or its bound object goes.
    /// The callback may create, kill or change any tween.
    Tween& OnComplete(std::function<void()> callback);
    /// Runs after every write of the setter (each update in which the tween advanced).
    Tween& OnUpdate(std::function<void()> callback);
    /// Tags the tween so TweenManager::Kill/Pause/Play(target) reach all tweens of one target. The
    /// pointer is only compared, never followed.
    Tween& SetTarget(const void* target);
    /// Ties the tween to an object's life: once `life` ends the tween stops silently, without
    /// touching its getter, setter or callbacks again.
    Tween& BindTo(const Lifetime& life);
    /// The same for a SceneObject or a Component (anything with GetLifetime()).
    template <class T>
    requires requires(const T& owner) { owner.GetLifetime(); }
    Tween& BindTo(const T& owner) { return BindTo(owner.GetLifetime()); }

    /// Ends the tween. complete = false leaves the value where it stands and runs no callback;
    /// complete = true writes the value the tween would end with (for endless loops: the end of the
    /// current cycle) and runs OnComplete, before returning. A tween still in its delay reads its start
    /// value first.
    void Kill(bool complete = false);
    /// Stops advancing (the delay too) until Play().
    Tween& Pause();
    /// Resumes a paused tween where it stood.
    Tween& Play();
    /// Active and not paused.
    bool IsPlaying() const;
    /// Neither completed nor killed, and its bound object (if any) still alive.
    bool IsActive() const;

private:
    friend class TweenManager;
    Tween(TweenManager* manager, std::weak_ptr<const void> managerLife, uint32_t index, uint32_t generation)
        : manager_(manager), managerLife_(std::move(managerLife)), index_(index), generation_(generation) {}
    detail::TweenSlot* Resolve() const;

    TweenManager* manager_ = nullptr;
    std::weak_ptr<const void> managerLife_;
    uint32_t index_ = 0;
    uint32_t generation_ = 0;
};

/// Owns and advances tweens. The engine owns one (Engine::Tweens()) and updates it once per frame after
/// the frame routines and tasks; tests may create their own. Storage is pooled: a running tween costs
/// no heap allocation per update, only at creation.
class TweenManager {
public:
    TweenManager();
    ~TweenManager();
    TweenManager(const TweenManager&) = delete;
    TweenManager& operator=(const TweenManager&) = delete;

    /// Advances every live tween by `dt` game seconds (negative counts as 0), in creation order.
    /// A tween created during this call (from a callback) first advances on the next call. Per
    /// tween: a bound object that is gone ends it silently; at its start the getter is read once;
    /// then the setter runs once with the new value, OnUpdate follows, and OnComplete if it has ended.
    /// An exception escaping a getter, setter or callback is logged and ends that tween only.
    void Update(float dt);

    /// A tween of a value from the getter's reading at its start to `end` over `duration` seconds
    /// (negative counts as 0: it completes on the next update). Default ease, one cycle, no delay.
    Tween To(std::function<float()> get, std::function<void(float)> set, float end, float duration);
    Tween To(std::function<Vector3()> get, std::function<void(Vector3)> set, Vector3 end, float duration);
    /// Rotations take the shorter arc (spherical interpolation).
    Tween To(std::function<Quaternion()> get, std::function<void(Quaternion)> set, Quaternion end,
             float duration);
    Tween To(std::function<Color()> get, std::function<void(Color)> set, Color end, float duration);

    /// Tweens of a transform's local pose, bound to its object and targeted at it (&transform.Object()).
    Tween LocalMoveTo(Transform& transform, Vector3 end, float duration);
    Tween LocalRotateTo(Transform& transform, Quaternion end, float duration);
    Tween LocalScaleTo(Transform& transform, Vector3 end, float duration);

    /// Kills / pauses / resumes every active tween with this target (see Tween::SetTarget); returns how
    /// many. Kill(target, true) completes them in creation order, each running its OnComplete.
    int Kill(const void* target, bool complete = false);
    int Pause(const void* target);
    int Play(const void* target);
    /// Kills every tween without running callbacks.
    void KillAll();
    /// Tweens that are active (neither completed nor killed), including those created this frame.
    int ActiveCount() const;

private:
    friend class Tween;
    int SetPaused(const void* target, bool paused);
    using Slot = detail::TweenSlot;
    template <class T>
    Tween Create(std::function<T()> get, std::function<void(T)> set, T end, float duration);
    Slot* Resolve(uint32_t index, uint32_t generation);
    Slot& At(uint32_t index) const;
    uint32_t Allocate();
    void Grow();
    void Advance(Slot& slot, float dt);
    bool Begin(Slot& slot);
    void Apply(Slot& slot, int64_t cycle, float progress);
    void Finish(Slot& slot, bool complete);
    void End(Slot& slot);
    void Release(uint32_t index);
    template <class F>
    bool Guard(Slot& slot, const char* what, F&& f);
    bool Gone(const Slot& slot) const;

    static constexpr uint32_t ChunkSize = 64;
    std::vector<std::unique_ptr<Slot[]>> chunks_;  // fixed-size blocks: a slot never moves while it lives
    std::vector<uint32_t> live_;                   // advanced by Update, creation order
    std::vector<uint32_t> pending_;                // created since the last Update began
    std::vector<uint32_t> free_;
    Lifetime lifetime_;  // handles check it, so they stay safe when the manager goes first
    bool updating_ = false;
};

// --- the TweenAnimation component ------------------------------------------------------------------

enum class TweenAnimationKind : uint8_t { Move, Rotate, Scale };

/// What a TweenAnimation does; these are also the fields content sets on it in templates.
struct TweenAnimationSettings {
    TweenAnimationKind kind = TweenAnimationKind::Move;
    /// false: end at `endValue`; true: change by it from the pose at the start (Move and Scale add it;
    /// Rotate turns by these Euler degrees, whole turns included, e.g. [0, 360, 0] spins once).
    bool relative = false;
    /// Local position in metres (Move), local Euler angles in degrees (Rotate), local scale (Scale).
    Vector3 endValue{};
    /// Seconds per cycle, above 0: TweenAnimation plays anything else (with a warning) as MinDuration.
    float duration = 1.0f;
    Ease ease = DefaultEase;
    /// Number of cycles; −1 loops for ever (see Tween::SetLoops).
    int loops = 1;
    LoopType loopType = LoopType::Restart;
    /// Seconds before the first cycle begins.
    float delay = 0;
    /// Seconds into its cycles at which the animation begins the first time it plays (after the
    /// delay): a loop starts part-way through instead of at its start pose (see Tween::SetStartTime).
    float startTime = 0;
    /// Play when the component first becomes effective (enabled on an active object), unless Play or
    /// Pause was called before that.
    bool autoplay = true;
};

/// Moves, turns or scales its own object in local space with one tween. Moving a collider's object this
/// way moves the collider in the physics world too (the world follows transforms each step).
///
/// While its object is inactive (or the component disabled) the animation is paused, and it resumes
/// on re-activation if it was playing. Destroying the component or its object kills the tween.
/// The tween runs on the injected manager, else on its scene's Tweens(); an injected manager must outlive
/// the component.
class TweenAnimation : public Component, public TweenAnimationSettings {
public:
    /// Seconds: the cycle played for a duration of 0 or less (one fixed step).
    static constexpr float MinDuration = 0.02f;

    explicit TweenAnimation(const TweenAnimationSettings& settings = {}, TweenManager* manager = nullptr);

    /// Starts the animation, or resumes it where it was paused. Once it has finished (finite loops)
    /// Play does nothing; Restart plays it again. Called while inactive, it plays on activation.
    void Play();
    /// Holds the animation where it stands until Play().
    void Pause();
    /// Puts the animated property back to where the first play found it and plays from the beginning
    /// (delay included).
    void Restart();
    /// True while the tween advances: played, not paused, not finished, and the component effective.
    bool IsPlaying() const;

    /// Play() / Pause() on every TweenAnimation of `root` and of all its descendants, active or not.
    static void PlayAll(SceneObject& root);
    static void PauseAll(SceneObject& root);

protected:
    void OnEnabled() override;
    void OnDisabled() override;
    void OnRemoved() override;

private:
    TweenManager* Manager();
    void Start();

    TweenManager* manager_;
    Tween tween_;
    bool wantPlaying_ = false;  // Play() more recent than Pause()
    bool everEnabled_ = false;  // autoplay has had its chance
    bool commanded_ = false;    // Play/Pause/Restart was called: autoplay no longer decides
    bool started_ = false;      // a tween was created (it may have finished since)
    bool hasOrigin_ = false;
    Vector3 originPosition_{};
    Quaternion originRotation_{};
    Vector3 originScale_{1, 1, 1};
    Quaternion turnBase_{};  // relative Rotate: the local rotation when the current tween started
};

}  // namespace platform
