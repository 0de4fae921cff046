/*
 * Keeps the placeholder in step with the stored nickname: readiness copies the stored name into
 * it, and a finished edit sends the new text to the manager and then to the placeholder. Whichever
 * of the two first finds the manager caches it for later edits.
 */
#include "UI/Elements/ChangeNicknameUIElement.h"

#include "GameEngine/Infrastracture/Singletons/SingletonManager.h"
#include "Managers/NickNamesManager.h"
#include "platform/log.h"
#include "platform/ui.h"

namespace UI::Elements {

using GameEngine::Infrastracture::Singletons::SingletonManager;

void ChangeNicknameUIElement::OnSystemReady() {
    _nickNamesManager = SingletonManager::Get<Managers::NickNamesManager>();
    // Without a manager the placeholder keeps the text it already had.
    if (placeHolder && _nickNamesManager)
        placeHolder->SetText(_nickNamesManager->playerNickname.Get());
    UIElement::OnSystemReady();
}

void ChangeNicknameUIElement::ChangeNickName(std::string newNickName) {
    platform::log::Info("Change nickname: {0}", newNickName);
    // An edit may end before the element's first frame has made it ready.
    if (!_nickNamesManager)
        _nickNamesManager = SingletonManager::Get<Managers::NickNamesManager>();
    if (_nickNamesManager)
        _nickNamesManager->SetPlayerNickName(newNickName);
    // Independent of the manager, so the typed text is shown even when there was nowhere to store
    // it.
    if (placeHolder)
        placeHolder->SetText(newNickName);
}

void ChangeNicknameUIElement::OnDestroyed() {
    if (platform::ui::InputField* field = inputField.Get())
        field->onEndEdit.RemoveAllListeners();
    UIElement::OnDestroyed();
}

}  // namespace UI::Elements
