#pragma once

#include "platform/scene.h"

namespace GameEngine::Extensions {

class SceneObjectExtentions final {
public:
    SceneObjectExtentions() = delete;

    /// The first T on `object`; with `findInParents`, the first T on the object or, failing that, on its
    /// ancestors, searched upward. nullptr when there is none.
    template <class T>
    static T* Get(const platform::SceneObject& object, bool findInParents = false) {
        return findInParents ? object.GetComponentInParent<T>() : object.GetComponent<T>();
    }

    /// Whether Get<T> with the same arguments finds a component.
    template <class T>
    static bool Has(const platform::SceneObject& object, bool findInParents = false) {
        return Get<T>(object, findInParents) != nullptr;
    }
};

}  // namespace GameEngine::Extensions
