/*
 * Mirrors the money balance in a text. OnSystemReady subscribes UpdateText to the balance, and
 * OnDestroyed removes it again while the manager can still be reached through the handle.
 */
#include "UI/Elements/MoneyUIElement.h"

#include <string>

#include "GameEngine/Infrastracture/Singletons/SingletonManager.h"
#include "Managers/MoneyManager.h"
#include "platform/ui.h"

namespace UI::Elements {

using GameEngine::Infrastracture::Singletons::SingletonManager;

void MoneyUIElement::OnSystemReady() {
    UIElement::OnSystemReady();
    _moneyManager = SingletonManager::Get<Managers::MoneyManager>();
    if (auto* money = _moneyManager.Get())
        money->playerData.money.AddListener(this, &MoneyUIElement::UpdateText);
    // The first write is made directly, so the text is right before the balance has changed at
    // all.
    UpdateText();
}

void MoneyUIElement::OnDestroyed() {
    if (auto* money = _moneyManager.Get())
        money->playerData.money.RemoveListener(this, &MoneyUIElement::UpdateText);
    _moneyManager.Reset();
    UIElement::OnDestroyed();
}

void MoneyUIElement::UpdateText() {
    const auto* money = _moneyManager.Get();
    auto* amount = _fields.Get(text, "text");
    // The amount is read from the manager on each call, so the same method serves as the listener
    // and for the first write.
    if (money && amount)
        amount->SetText(std::to_string(money->playerData.money.Get()));
}

}  // namespace UI::Elements
