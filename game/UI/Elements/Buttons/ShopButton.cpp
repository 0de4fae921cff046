/*
 * Forwards a click to the game's own UI manager, reached by downcasting the inherited reference.
 */
#include "UI/Elements/Buttons/ShopButton.h"

#include "Managers/UIManager.h"
#include "platform/log.h"
#include "platform/ui.h"

namespace UI::Elements::Buttons {

void ShopButton::Init(const std::string& title) {
    if (buttonText)
        buttonText->SetText(title);
}

void ShopButton::OnClick() {
    auto* manager = dynamic_cast<Managers::UIManager*>(uiManager.Get());
    // The cast yields null for an absent manager as well as for another type, so one check covers
    // both.
    if (!manager) {
        platform::log::Error("[ShopButton::OnClick] the UI manager is not the game's UIManager");
        return;
    }
    manager->OpenShop();
}

}  // namespace UI::Elements::Buttons
