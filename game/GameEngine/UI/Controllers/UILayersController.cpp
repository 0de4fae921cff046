/*
 * Turns a layer value into the Transform of its root object. Roots made by the constructor are
 * kept in a map of handles; GetLayer tries that map, then a scene search by name, then the
 * template. Only the constructor writes to the map, so a root obtained by the later steps is
 * looked up again on the next call. Template failures are caught in CreateLayer and become
 * nullptr.
 */
#include "GameEngine/UI/Controllers/UILayersController.h"

#include <fmt/format.h>

#include <stdexcept>
#include <string>

#include "GameEngine/Infrastracture/Singletons/SingletonManager.h"
#include "GameEngine/Utilities/Utils.h"
#include "StringConst.h"
#include "platform/log.h"

namespace GameEngine::UI {

std::string_view LayerName(UILayer layer) {
    switch (layer) {
        case UILayer::Foreground:
            return "Foreground";
        case UILayer::Background:
            return "Background";
    }
    return "?";
}

}  // namespace GameEngine::UI

namespace GameEngine::UI::Controllers {

UILayersController::UILayersController(const std::vector<UILayer>& layers) {
    for (UILayer layer : layers) {
        // Tested before creation, so a repeated layer puts no second root into the scene:
        // {Foreground, Foreground} loads the template once and logs once.
        if (_layers.count(layer)) {
            platform::log::Info("[UILayersController] The layer " + std::string(LayerName(layer)) +
                                " is already have");
            continue;
        }
        // A failed creation gets no entry, so a later GetLayer for that layer searches and tries
        // the template again.
        if (platform::Transform* root = CreateLayer(layer))
            _layers.emplace(layer, platform::Handle<platform::SceneObject>(&root->Object()));
    }
}

platform::Transform* UILayersController::GetLayer(UILayer layer) {
    auto kept = _layers.find(layer);
    // A destroyed root leaves its entry behind with an empty handle, so finding the key is not
    // enough.
    if (kept != _layers.end() && kept->second)
        return &kept->second->GetTransform();
    platform::Transform* found = FindOrCreateUILayer(layer);
    if (!found)
        platform::log::Error("[UILayersController::GetLayer] There is no " + std::string(LayerName(layer)) +
                             " layer ");
    return found;
}

platform::Transform* UILayersController::CreateLayer(UILayer layer) {
    const std::string path = fmt::format(fmt::runtime(StringConst::UILayersPathFormat), LayerName(layer));
    try {
        return &Utilities::Utils::LoadAndCreateObject(path).GetTransform();
    } catch (const std::exception& e) {
        // A missing layer template leaves the layer absent; start-up goes on without it.
        platform::log::Error(e.what());
        return nullptr;
    }
}

platform::Transform* UILayersController::FindOrCreateUILayer(UILayer layer) {
    platform::Scene* scene = Infrastracture::Singletons::SingletonManager::GetScene();
    // An object waiting for its destruction can still be found by name; it is passed over so that
    // nothing gets parented to a root about to vanish.
    if (scene)
        if (platform::SceneObject* found = scene->Find(LayerName(layer));
            found && !found->IsDestroyRequested())
            return &found->GetTransform();
    return CreateLayer(layer);
}

}  // namespace GameEngine::UI::Controllers
