#pragma once

#include <memory>
#include <string>
#include <string_view>
#include <type_traits>
#include <vector>

#include "platform/engine.h"
#include "platform/render.h"
#include "platform/resources.h"
#include "platform/scene.h"

namespace GameEngine::Utilities {

class Utils final {
public:
    Utils() = delete;

    /// A copy of the template at `path` as a root object of the registry's scene
    /// (SingletonManager::GetScene), standing where the template's position says with no rotation, named with
    /// the template's name (every "(Clone)" removed). Throws
    /// platform::MissingObjectError("[Utils::LoadAndCreateGameObject] Can't load prefab by '" + path + "'
    /// path") when there is no such template, std::logic_error when the registry has no scene of a running
    /// engine.
    static platform::SceneObject& LoadAndCreateObject(std::string_view path);

    /// Every resource of type T under the folder `path`, sorted by path, as a new array (empty when there
    /// are none): for a component type the templates whose root carries a T, for a record type the data
    /// assets of that type, from the registry's scene's store. Empty (logged) when there is none.
    template <class T>
    static auto LoadResourcesByType(std::string_view path) {
        platform::ResourceStore* store = Store();
        if constexpr (std::is_base_of_v<platform::Component, T>) {
            return store ? store->LoadAllTemplates<T>(path) : std::vector<platform::TemplateRef>{};
        } else {
            return store ? store->LoadAll<T>(path) : std::vector<std::shared_ptr<T>>{};
        }
    }

    /// The file a data asset loaded by LoadResourcesByType was read from, for messages about its values;
    /// empty when it is not one (or no engine runs).
    template <class T>
    static std::string ResourceFileOf(const std::shared_ptr<T>& asset) {
        platform::ResourceStore* store = Store();
        return store ? store->FileOf(asset) : std::string();
    }

    /// `value` with every occurrence of "(Clone)" removed.
    static std::string RemoveCloneFromName(std::string_view value);

    /// Writes `rt`'s pixels (full width and height) as a PNG to `pngOutPath`, replacing any file there. A
    /// diagnostic tool; false (logged) when the file cannot be written or no renderer exists.
    static bool DumpRenderTexture(const platform::RenderTarget& rt, const std::string& pngOutPath);

private:
    static platform::ResourceStore* Store();
};

}  // namespace GameEngine::Utilities
