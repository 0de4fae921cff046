// Template names of the easing curves and loop types, and the fields and operations of the tween
// animation component.
#include "platform/registry.h"
#include "platform/tween.h"
#include "resources/type_registration.h"

namespace platform {

void RegisterTweenTypes(TypeRegistry& types) {
    // Content names the curve by its name ("ease": "InOutSine"); a wrong name is a load error that
    // lists these names.
    auto eases = types.RegisterEnum<Ease>("Ease");
    for (int i = 0; i < EaseCount; ++i)
        eases.Value(std::string(EaseName(static_cast<Ease>(i))), static_cast<Ease>(i));

    types.RegisterEnum<LoopType>("LoopType")
        .Value("Restart", LoopType::Restart)
        .Value("Yoyo", LoopType::Yoyo)
        .Value("Incremental", LoopType::Incremental);

    types.RegisterEnum<TweenAnimationKind>("TweenAnimationKind")
        .Value("Move", TweenAnimationKind::Move)
        .Value("Rotate", TweenAnimationKind::Rotate)
        .Value("Scale", TweenAnimationKind::Scale);

    types.RegisterComponent<TweenAnimation>("TweenAnimation")
        .Field("kind", &TweenAnimation::kind)
        .Field("relative", &TweenAnimation::relative)
        .Field("endValue", &TweenAnimation::endValue)
        .Field("duration", &TweenAnimation::duration)
        .Field("ease", &TweenAnimation::ease)
        .Field("loops", &TweenAnimation::loops)
        .Field("loopType", &TweenAnimation::loopType)
        .Field("delay", &TweenAnimation::delay)
        .Field("startTime", &TweenAnimation::startTime)
        .Field("autoplay", &TweenAnimation::autoplay)
        // UI templates start and stop animations from their events.
        .Operation("Play", &TweenAnimation::Play)
        .Operation("Pause", &TweenAnimation::Pause)
        .Operation("Restart", &TweenAnimation::Restart);
}

}  // namespace platform
