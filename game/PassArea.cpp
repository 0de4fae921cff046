/*
 * Turns a trigger's enter and exit events into the obstacle's canBePassed flag; with no obstacle
 * set, both events do nothing.
 */
#include "PassArea.h"

#include "platform/log.h"

void PassArea::OnCreated() {
    if (!obstacle)
        platform::log::Error("[PassArea] {0} has no obstacle", Object().Name());
}

void PassArea::OnZoneEnter(platform::Collider& other) {
    (void)other;
    if (Obstacle* target = obstacle.Get())
        target->canBePassed.Set(true);
}

void PassArea::OnZoneExit(platform::Collider& other) {
    (void)other;
    if (Obstacle* target = obstacle.Get())
        target->canBePassed.Set(false);
}
