#pragma once

#include <string>

#include "GameEngine/UI/Elements/UIElement.h"
#include "platform/handle.h"

namespace platform::ui {
class InputField;
class Text;
}  // namespace platform::ui

namespace Managers {
class NickNamesManager;
}

namespace UI::Elements {

/// The nickname editor: an input field whose placeholder shows the player's nickname. Finishing an edit
/// (the field's end-of-edit event is bound to ChangeNickName in the template) stores the new nickname.
/// Main thread only.
class ChangeNicknameUIElement : public GameEngine::UI::Elements::UIElement {
public:
    platform::Handle<platform::ui::InputField> inputField;
    platform::ui::Text* placeHolder = nullptr;

    /// Logs "Change nickname: {0}" (info), stores the text unchanged as the player's nickname, saved at
    /// once (the empty text too), and shows it in the placeholder.
    void ChangeNickName(std::string newNickName);

protected:
    /// The nicknames manager, the placeholder shows the player's nickname, then the element readiness.
    void OnSystemReady() override;
    /// Removes the listeners added in code to the field's end-of-edit event (the template's calls
    /// stay), then the base destruction step.
    void OnDestroyed() override;

private:
    Managers::NickNamesManager* _nickNamesManager = nullptr;
};

}  // namespace UI::Elements
