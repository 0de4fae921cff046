/*
 * Turns game-state hooks into windows and swaps the Foreground layer for the shop while that is
 * open. The state hooks create their window and keep no pointer to it. OpenShop and OnShopHidden
 * form a pair joined only by the Hidden event, each looking the layer up afresh.
 */
#include "Managers/UIManager.h"

#include "GameEngine/Infrastracture/Types/Delegate.h"
#include "UI/Windows/GameOverWindow.h"
#include "UI/Windows/GameWindow.h"
#include "UI/Windows/LevelCompleteWindow.h"
#include "UI/Windows/ShopWindow.h"
#include "UI/Windows/StartWindow.h"
#include "platform/scene.h"

namespace Managers {

using GameEngine::UI::UIIndex;
using GameEngine::UI::UILayer;

void UIManager::OnGameIdle() {
    elementsController->Create<UI::Windows::StartWindow>(UILayer::Foreground, UIIndex::Forward);
}

void UIManager::OnGameStarted() {
    elementsController->Create<UI::Windows::GameWindow>(UILayer::Foreground, UIIndex::Forward);
}

void UIManager::OnGameOver() {
    elementsController->Create<UI::Windows::GameOverWindow>(UILayer::Foreground, UIIndex::Forward);
}

void UIManager::OnLevelPassed() {
    elementsController->Create<UI::Windows::LevelCompleteWindow>(UILayer::Foreground, UIIndex::Forward);
}

void UIManager::OpenShop() {
    // The null parent keeps the shop outside the Foreground root; as a child of it, the shop would
    // vanish when the root is deactivated below.
    auto* shop = elementsController->Create<UI::Windows::ShopWindow>(nullptr, UIIndex::Forward);
    if (!shop)
        return;
    // Subscribed before the layer goes dark, because this event is what brings it back.
    shop->Hidden.Add(GameEngine::Infrastracture::Types::MakeDelegate(this, &UIManager::OnShopHidden));
    if (platform::Transform* foreground = layersController->GetLayer(UILayer::Foreground))
        foreground->Object().SetActive(false);
}

void UIManager::OnShopHidden() {
    if (platform::Transform* foreground = layersController->GetLayer(UILayer::Foreground))
        foreground->Object().SetActive(true);
}

}  // namespace Managers
