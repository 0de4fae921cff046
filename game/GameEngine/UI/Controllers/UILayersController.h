#pragma once

#include <map>
#include <vector>

#include "GameEngine/UI/UILayer.h"
#include "platform/handle.h"
#include "platform/scene.h"

namespace GameEngine::UI::Controllers {

/// Keeps the root object of each user-interface layer, creating the roots from their templates
/// ("Prefabs/UI/{0}", {0} = the layer's name). Main thread only.
///
/// The layers given to the constructor are created at once and kept for the controller's life; other
/// layers are found by name (or created) on every GetLayer call and not kept. The roots are scene
/// objects owned by the scene; the controller holds them through handles, so a destroyed root reads as
/// absent.
class UILayersController {
public:
    /// Creates the root of each layer of `layers`, in order; a layer listed twice keeps its first root
    /// (logged). A layer whose template is missing is logged with its resource path and left out.
    explicit UILayersController(const std::vector<UILayer>& layers);

    /// The root of `layer`: the kept one, else an active object named like the layer, else a new one
    /// from the template (not kept). nullptr (logged) when none can be had.
    platform::Transform* GetLayer(UILayer layer);
    /// Always a new root from the layer's template; nullptr (logged with the resource path) when the
    /// template is missing.
    platform::Transform* CreateLayer(UILayer layer);
    /// An active scene object named like the layer, else CreateLayer(layer).
    platform::Transform* FindOrCreateUILayer(UILayer layer);

private:
    std::map<UILayer, platform::Handle<platform::SceneObject>> _layers;
};

}  // namespace GameEngine::UI::Controllers
