// Random decoration points placed in level templates.
#pragma once

#include <vector>

#include "GameEngine/Infrastracture/BehaviourExtended.h"
#include "platform/resources.h"

/// When its level object is created, produces decoration with chance `probability`: a copy of one of
/// `templates` (uniformly at random) and then a copy of `propBaseTemplate`, both as children of this
/// point at their templates' own local placement. A replaced level draws anew; a level that stays keeps
/// its decoration.
class SpawnTemplatePoint final : public GameEngine::Infrastracture::BehaviourExtended {
public:
    /// Chance from 0 to 1: an integer k is drawn from 0 … 99 and decoration appears when
    /// probability × 100 > k (so 0.4 means the draws 0 … 39).
    float probability = 0.4f;
    /// Candidates; one is chosen. Empty entries (broken references) produce no candidate copy.
    std::vector<platform::TemplateRef> templates;
    /// Created together with the chosen candidate; optional.
    platform::TemplateRef propBaseTemplate;

protected:
    void OnCreated() override;
};
