/*
 * Makes one random decision at creation, then instantiates the picked template and the base under
 * this point's transform.
 */
#include "SpawnTemplatePoint.h"

#include "GameEngine/Extensions/IListExtensions.h"
#include "platform/engine.h"
#include "platform/log.h"

void SpawnTemplatePoint::OnCreated() {
    BehaviourExtended::OnCreated();
    platform::Random* shared = GetScene().GetRandom();
    if (!shared)
        return;
    platform::Random& random = *shared;

    const int k = random.Range(0, 100);
    if (probability * 100.0f <= static_cast<float>(k))
        return;
    // Tested after the draw, so an empty list is reported only when decoration was due, and the
    // base is then left out too.
    if (templates.empty()) {
        platform::log::Error("[SpawnTemplatePoint] {0} has no templates to choose from", Object().Name());
        return;
    }
    const platform::TemplateRef& chosen = GameEngine::Extensions::IListExtensions::Random(templates, random);
    platform::Transform& here = GetTransform();
    // An empty pick skips only this copy; the base below is still created.
    if (chosen)
        platform::Instantiate(chosen, GetScene(), &here);
    if (propBaseTemplate)
        platform::Instantiate(propBaseTemplate, GetScene(), &here);
}
