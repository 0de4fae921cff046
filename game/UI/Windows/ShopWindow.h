#pragma once

#include "GameEngine/UI/Elements/UIWindow.h"

namespace UI::Windows {

/// The garage shop's window, opened by UIManager::OpenShop at the top level of the scene.
class ShopWindow : public GameEngine::UI::Elements::UIWindow {};

}  // namespace UI::Windows
