/*
 * Registers the component and its two fields by name, so the scene can fill them.
 */
#include "GameAgentsHolder.h"

#include "platform/registry.h"

HOLDRACE_COMPONENT(GameAgentsHolder, "GameAgentsHolder") {
    r.Field("playerControl", &GameAgentsHolder::playerControl);
    r.Field("enemyControls", &GameAgentsHolder::enemyControls);
}
