#pragma once

#include <memory>

#include "GameEngine/Infrastracture/Interfaces/IAwake.h"
#include "GameEngine/Infrastracture/Singletons/SingletonWithGameState.h"
#include "GameEngine/UI/Controllers/UIElementsController.h"
#include "GameEngine/UI/Controllers/UILayersController.h"

namespace GameEngine::UI {

/// The singleton that owns the user interface's layers controller and element factory. The game's own
/// manager (UIManager) derives from it and creates the windows.
///
/// Its init hook creates the layers controller with the Foreground layer (whose root is created from its
/// template at once) and the element factory over it, then runs the inherited init (game-state
/// listener, deferred OnSystemReady). Awake, once every singleton is ready, checks that the layers
/// controller exists. Main thread only.
class BaseUIManager : public Infrastracture::Singletons::SingletonWithGameState,
                      public Infrastracture::Interfaces::IAwake {
public:
    void UpdateText() override;
    void Awake() override;
    /// Logs "[BaseUIManager::Awake] UILayersController hasn't been created" when there is none.
    void CheckUILayersControllerExisting();

    /// The element factory; set by UpdateText, null before.
    std::unique_ptr<Controllers::UIElementsController> elementsController;

protected:
    BaseUIManager() = default;

    std::unique_ptr<Controllers::UILayersController> layersController;
};

}  // namespace GameEngine::UI
