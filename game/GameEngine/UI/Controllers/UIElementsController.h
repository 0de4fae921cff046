#pragma once

#include <fmt/format.h>

#include <stdexcept>
#include <string>

#include "GameEngine/UI/Controllers/UILayersController.h"
#include "GameEngine/UI/UIIndex.h"
#include "GameEngine/UI/UILayer.h"
#include "GameEngine/Utilities/TypeName.h"
#include "GameEngine/Utilities/Utils.h"
#include "StringConst.h"
#include "platform/log.h"
#include "platform/scene.h"

namespace GameEngine::UI::Controllers {

/// The element factory: creates a user-interface element from the template named after its type
/// ("Modules/UIModules/{0}/{0}", {0} = the short class name) and places it first or last among a
/// parent's children. Every call makes a new copy; the controller keeps nothing of what it creates.
/// The copy's behaviours reach their first frame on a later frame, so a caller may set fields of the
/// returned element first. Main thread only.
class UIElementsController {
public:
    explicit UIElementsController(UILayersController& layersController)
        : _layersController(&layersController) {}

    /// Creates a TUIElement under the root of `uiLayer`; nullptr when the layer or the template is
    /// missing (logged).
    template <class TUIElement>
    TUIElement* Create(UILayer uiLayer, UIIndex uiIndex) {
        return Create<TUIElement>(_layersController->GetLayer(uiLayer), uiIndex);
    }

    /// Creates a TUIElement under `parent` (nullptr: a top-level object of the scene), keeping the copy's
    /// local position, rotation and scale. Forward makes it the first child, End the last. nullptr when
    /// the template is missing or its root carries no TUIElement (logged); nothing is placed then.
    template <class TUIElement>
    TUIElement* Create(platform::Transform* parent, UIIndex uiIndex) {
        TUIElement* element = LoadAndCreateUIElement<TUIElement>();
        if (!element)
            return nullptr;
        platform::Transform& t = element->GetTransform();
        if (parent)
            t.SetParent(parent, false);
        if (uiIndex == UIIndex::Forward)
            t.SetAsFirstSibling();
        else
            t.SetAsLastSibling();
        return element;
    }

    /// A copy of the TUIElement template as a top-level object, not yet placed; nullptr when there is no
    /// such template (logged, with its resource path) or its root has no TUIElement (the copy is
    /// destroyed again, so nothing is left behind).
    template <class TUIElement>
    TUIElement* LoadAndCreateUIElement() {
        const std::string path = fmt::format(fmt::runtime(StringConst::UIElementsPathFormat),
                                             Utilities::ShortTypeName<TUIElement>());
        platform::SceneObject* copy = nullptr;
        try {
            copy = &Utilities::Utils::LoadAndCreateObject(path);
        } catch (const std::exception& e) {
            platform::log::Error(e.what());
        }
        if (!copy) {
            platform::log::Error(
                "[UIElementsController::LoadAndCreateUIElement] Can't find prefab with type " +
                Utilities::FullTypeName<TUIElement>());
            return nullptr;
        }
        TUIElement* element = copy->GetComponent<TUIElement>();
        if (!element) {
            platform::log::Error("[UIElementsController::LoadAndCreateUIElement] The prefab '" + path +
                                 "' has no " + Utilities::FullTypeName<TUIElement>() + " on its root");
            copy->GetScene().Destroy(*copy);
        }
        return element;
    }

private:
    UILayersController* _layersController;
};

}  // namespace GameEngine::UI::Controllers
