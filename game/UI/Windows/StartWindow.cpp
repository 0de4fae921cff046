/*
 * Builds the start screen's elements once at readiness, then checks on each frame whether the save
 * warning should show. A change to any state but Idle hides the window. Shop requests pass through
 * to the game's UI manager.
 */
#include "UI/Windows/StartWindow.h"

#include "Managers/UIManager.h"
#include "UI/Elements/Buttons/ShopButton.h"
#include "UI/Elements/Buttons/StartButton.h"
#include "UI/Elements/ChangeNicknameUIElement.h"
#include "UI/Elements/LevelProgressUIElement.h"
#include "UI/Elements/MoneyUIElement.h"
#include "platform/log.h"
#include "platform/prefs_store.h"
#include "platform/ui.h"

namespace UI::Windows {

using GameEngine::Gameplay::State;

void StartWindow::OnSystemReady() {
    UIWindow::OnSystemReady();
    CreateElement<Elements::Buttons::StartButton>();
    CreateElement<Elements::ChangeNicknameUIElement>();
    if (auto* progress = CreateElement<Elements::LevelProgressUIElement>()) {
        progress->Init(Elements::LevelProgressUIElement::State::Fail);
        if (auto* rect = progress->Object().GetComponent<platform::ui::RectLayout>())
            rect->anchoredPosition = {0, -200};
    }
    CreateElement<Elements::MoneyUIElement>();
    CreateElement<Elements::Buttons::ShopButton>();
    UpdateSaveWarning();
}

void StartWindow::OnStateChanged(State newState) {
    if (newState != State::Idle)
        Hide();
}

void StartWindow::OnFrame() {
    UpdateSaveWarning();
}

void StartWindow::OpenShop() {
    // The cast gives null both for a missing manager and for one of another type, so the check
    // below covers the two cases.
    auto* manager = dynamic_cast<Managers::UIManager*>(uiManager.Get());
    if (!manager) {
        platform::log::Error("[StartWindow::OpenShop] the UI manager is not the game's UIManager");
        return;
    }
    manager->OpenShop();
}

void StartWindow::UpdateSaveWarning() {
    if (!saveWarning)
        return;
    platform::KeyValueStore* store = GetScene().Prefs();
    // Unsaved changes count only on a persistent store, while read-only counts alone. Without a
    // store the result is false and the warning is hidden.
    const bool failing =
        store && (store->IsReadOnly() || (store->IsPersistent() && store->HasUnsavedChanges()));
    // Runs every frame, so SetActive is called only when the visibility differs.
    if (saveWarning->ActiveSelf() != failing)
        saveWarning->SetActive(failing);
}

}  // namespace UI::Windows
