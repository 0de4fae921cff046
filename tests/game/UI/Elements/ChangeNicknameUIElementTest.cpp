// The nickname editor played through its field: what the player types is stored as typed, up to the
// field's limit, and the empty text too.
#include <gtest/gtest.h>

#include <string>

#include "PanelsFixture.h"
#include "UI/Elements/ChangeNicknameUIElement.h"
#include "platform/ui.h"

namespace panels_test {
namespace {

using UI::Elements::ChangeNicknameUIElement;

class Nickname : public Panels {
protected:
    /// Taps the field, removes `erase` code points, types `text` and presses Return.
    void Edit(ChangeNicknameUIElement& editor, int erase, const std::string& text) {
        platform::ui::UISystem& ui = engine->UI();
        ASSERT_TRUE(ui.Tap(*editor.inputField->GetComponent<platform::ui::RectLayout>()));
        ASSERT_EQ(ui.FocusedField(), editor.inputField.Get());
        for (int i = 0; i < erase; ++i) ui.InjectKey("Backspace", true);
        ui.InjectText(text);
        ui.InjectKey("Return", true);
        Frames(1);
    }
    std::string Stored() { return engine->Prefs().GetString("nickname", "(none)"); }
};

TEST_F(Nickname, WhatThePlayerTypesIsStoredAsTypedTheEmptyTextToo) {
    ChangeNicknameUIElement& editor = Create<ChangeNicknameUIElement>();
    Frames(2);
    EXPECT_EQ(editor.placeHolder->text, "Player") << "the placeholder shows the nickname";

    Edit(editor, 0, "Grease Monkey 2000 XL");
    const std::string kept = "Grease Monkey 20";  // the field's 16 characters
    EXPECT_EQ(PlayerName(), kept);
    EXPECT_EQ(Stored(), kept);
    EXPECT_EQ(editor.placeHolder->text, kept);
    EXPECT_EQ(log.Count("Change nickname: " + kept), 1);

    Edit(editor, 16, "");
    EXPECT_EQ(PlayerName(), "");
    EXPECT_EQ(Stored(), "") << "the empty text is stored, not the default";
    EXPECT_EQ(editor.placeHolder->text, "");
    EXPECT_EQ(log.Count("Change nickname: "), 1);
    EXPECT_EQ(Errors(), std::vector<std::string>{});
}

}  // namespace
}  // namespace panels_test
