/*
 * Builds the layers controller first and the element factory second, since the factory keeps a raw
 * pointer to it, and only then runs the inherited init. Awake creates nothing; it just reports a
 * missing layers controller.
 */
#include "GameEngine/UI/BaseUIManager.h"

#include "platform/log.h"

namespace GameEngine::UI {

void BaseUIManager::UpdateText() {
    if (!isInited) {
        layersController =
            std::make_unique<Controllers::UILayersController>(std::vector{UILayer::Foreground});
        elementsController = std::make_unique<Controllers::UIElementsController>(*layersController);
    }
    SingletonWithGameState::UpdateText();
}

void BaseUIManager::Awake() {
    CheckUILayersControllerExisting();
}

void BaseUIManager::CheckUILayersControllerExisting() {
    if (!layersController)
        platform::log::Error("[BaseUIManager::Awake] UILayersController hasn't been created");
}

}  // namespace GameEngine::UI
