/*
 * Re-parents its object once, at creation; each failed check returns before the transform is
 * touched.
 */
#include "Content/MountOnParent.h"

#include "platform/log.h"

namespace Content {

void MountOnParent::OnCreated() {
    if (parentName.empty()) {
        platform::log::Error("[MountOnParent] {0} names no parent to ride on", Object().Name());
        return;
    }
    // There is no later retry, so the parent must exist and be active by now.
    platform::SceneObject* parent = GetScene().Find(parentName);
    if (!parent) {
        platform::log::Error(
            "[MountOnParent] {0}: there is no active object \"{1}\" to ride on; it stays where it is",
            Object().Name(), parentName);
        return;
    }
    // Either case would close a loop in the transform hierarchy.
    if (parent == &Object() || parent->GetTransform().IsChildOf(GetTransform())) {
        platform::log::Error("[MountOnParent] {0} cannot ride on itself or on its own child \"{1}\"",
                             Object().Name(), parentName);
        return;
    }
    GetTransform().SetParent(&parent->GetTransform(), false);
}

}  // namespace Content
