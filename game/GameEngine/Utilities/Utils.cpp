/*
 * Loads and copies resources through the store of the scene held by the singleton registry, looked
 * up afresh on every call, so no pointer to it is kept. A missing engine is reported in two ways:
 * Store logs it and returns null for callers that can go on with an empty result, while
 * LoadAndCreateObject throws, since it returns a reference and has no empty value to give.
 */
#include "GameEngine/Utilities/Utils.h"

#include <stdexcept>

#include "GameEngine/Infrastracture/Singletons/SingletonManager.h"
#include "platform/handle.h"
#include "platform/log.h"

namespace GameEngine::Utilities {

platform::ResourceStore* Utils::Store() {
    platform::Scene* scene = Infrastracture::Singletons::SingletonManager::GetScene();
    platform::ResourceStore* store = scene ? scene->Resources() : nullptr;
    if (!store)
        platform::log::Error("[Utils] no engine is running; no resources can be loaded");
    return store;
}

platform::SceneObject& Utils::LoadAndCreateObject(std::string_view path) {
    platform::Scene* scene = Infrastracture::Singletons::SingletonManager::GetScene();
    platform::ResourceStore* store = scene ? scene->Resources() : nullptr;
    if (!store)
        throw std::logic_error("[Utils::LoadAndCreateGameObject] no engine is running");
    platform::TemplateRef prefab = store->LoadTemplate(path);
    // A scene loaded from the path counts as not found, and the check comes before the copy, so a
    // failed call adds nothing to the scene.
    if (!prefab || prefab.IsScene())
        throw platform::MissingObjectError("[Utils::LoadAndCreateGameObject] Can't load prefab by '" +
                                           std::string(path) + "' path");
    platform::SceneObject& copy = platform::Instantiate(prefab, *scene);
    copy.SetName(RemoveCloneFromName(prefab.Name()));
    // The copy stands where the template's position says, with no rotation of its own.
    copy.GetTransform().SetLocalRotation(platform::Quaternion::Identity());
    return copy;
}

std::string Utils::RemoveCloneFromName(std::string_view value) {
    static constexpr std::string_view Clone = "(Clone)";
    std::string out;
    out.reserve(value.size());
    while (!value.empty()) {
        size_t at = value.find(Clone);
        // When nothing more is found, this takes the whole rest. "Car(Clone)(Clone)" appends
        // "Car", then an empty piece, and the loop ends.
        out.append(value.substr(0, at));
        if (at == std::string_view::npos)
            break;
        value.remove_prefix(at + Clone.size());
    }
    return out;
}

bool Utils::DumpRenderTexture(const platform::RenderTarget& rt, const std::string& pngOutPath) {
    return platform::DumpRenderTexture(rt, pngOutPath);
}

}  // namespace GameEngine::Utilities
