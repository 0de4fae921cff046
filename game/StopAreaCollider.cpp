/*
 * Turns a car's entry into a checkpoint and, for a rival facing a blocked obstacle, into a hold.
 * Entry adds the rival to a waiting list, and the obstacle's canBePassed notification later sets
 * the listed rivals driving and empties the list. The subscription made at creation is undone at
 * destruction, so the obstacle does not call back into a destroyed area.
 */
#include "StopAreaCollider.h"

#include <cmath>

#include "GameEngine/Extensions/SceneObjectExtentions.h"
#include "Route/CarAIControl.h"
#include "platform/log.h"

using GameEngine::Extensions::SceneObjectExtentions;

namespace {
// Room for the rivals of any level, so holding one never allocates during a race.
constexpr size_t HeldRivalsCapacity = 16;
}  // namespace

void StopAreaCollider::OnCreated() {
    _boxCollider = GetComponent<platform::BoxCollider>();
    if (!_boxCollider)
        platform::log::Error("[StopAreaCollider] {0} has no box collider; its own position is the checkpoint",
                             Object().Name());
    _waitedToPassEnemies.reserve(HeldRivalsCapacity);
    if (Obstacle* target = obstacle.Get())
        target->canBePassed.AddListener(this, &StopAreaCollider::OnPassedStateChanged);
    else
        platform::log::Error("[StopAreaCollider] {0} has no obstacle; it only records checkpoints",
                             Object().Name());
    BehaviourExtended::OnCreated();
}

void StopAreaCollider::OnDestroyed() {
    // Resolved again because the obstacle may no longer exist when this area is destroyed.
    if (Obstacle* target = obstacle.Get())
        target->canBePassed.RemoveListener(this, &StopAreaCollider::OnPassedStateChanged);
    BehaviourExtended::OnDestroyed();
}

void StopAreaCollider::OnZoneEnter(platform::Collider& other) {
    platform::SceneObject& car = other.Object();
    BaseAgentControl* agent = SceneObjectExtentions::Get<BaseAgentControl>(car, true);
    if (!agent)
        return;
    const platform::BoxCollider* box = _boxCollider.Get();
    agent->SetCheckPoint(box ? box->WorldCenter() : GetTransform().Position());

    EnemyControl* enemy = SceneObjectExtentions::Get<EnemyControl>(car, true);
    const Obstacle* target = obstacle.Get();
    // The checkpoint is already recorded here, so this exit skips only the hold: for a car that is
    // no rival, a missing obstacle or an open road.
    if (!enemy || !target || target->canBePassed.Get())
        return;
    enemy->HoldAtStopArea();
    _waitedToPassEnemies.emplace_back(enemy);
}

bool StopAreaCollider::Contains(platform::Vector3 position) const {
    const platform::BoxCollider* box = _boxCollider.Get();
    if (!box)
        return false;
    // Compares in the box's local space, so a rotated box is handled like an upright one. Faces
    // count as inside: a size of 4 on an axis accepts offsets from -2 to 2.
    const platform::Vector3 local = box->GetTransform().InverseTransformPoint(position) - box->center;
    return std::fabs(local.x) <= box->size.x * 0.5f && std::fabs(local.y) <= box->size.y * 0.5f &&
           std::fabs(local.z) <= box->size.z * 0.5f;
}

void StopAreaCollider::OnPassedStateChanged(bool canBePassed) {
    if (!canBePassed)
        return;
    for (const platform::Handle<EnemyControl>& held : _waitedToPassEnemies) {
        EnemyControl* enemy = held.Get();
        // A rival that is gone, or has no driving control, is skipped without stopping the release
        // of the others.
        if (enemy && enemy->carAiControl)
            enemy->carAiControl->driving = true;
    }
    // Emptied so that a later opening does not set rivals driving that were already released here.
    _waitedToPassEnemies.clear();
}
