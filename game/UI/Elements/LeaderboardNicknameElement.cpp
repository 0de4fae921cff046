/*
 * Sets up one leaderboard row from a place, a nickname and the number of places. Init writes the
 * nickname, hides both place markers and then takes one of three branches, each of which shows the
 * one marker it needs.
 */
#include "UI/Elements/LeaderboardNicknameElement.h"

#include <fmt/format.h>

#include "platform/log.h"
#include "platform/ui.h"

namespace UI::Elements {

namespace {
void SetShown(platform::Component* component, bool shown) {
    if (component)
        component->Object().SetActive(shown);
}
}  // namespace

void LeaderboardNicknameElement::Init(int place, const std::string& nickname, int placeNumber) {
    if (!icon || !placeText || !nicknameText || !background)
        platform::log::Error(
            "[LeaderboardNicknameElement::Init] {0} lacks one of icon, placeText, nicknameText, background",
            Object().Name());

    if (nicknameText)
        nicknameText->SetText(nickname);
    // Both markers start hidden, so a row set up a second time cannot show the icon of one place
    // beside the number of another.
    SetShown(icon, false);
    SetShown(placeText, false);

    // This test has to come before the last-place one, because place 1 of 1 satisfies both.
    if (place == 1) {
        if (icon)
            icon->SetSprite(firstPlaceIcon);
        SetShown(icon, true);
        return;
    }
    // Place 2 of 4 reads "2."; place 4 of 4 falls through to the last-place look below.
    if (place != placeNumber) {
        if (placeText)
            placeText->SetText(fmt::format("{0}.", place));
        SetShown(placeText, true);
        return;
    }
    if (background)
        background->SetColor(platform::Color(LastPlaceGrey, LastPlaceGrey, LastPlaceGrey, 1));
    if (nicknameText)
        nicknameText->SetColor(platform::Color::White());
    if (icon)
        icon->SetSprite(lastPlaceIcon);
    SetShown(icon, true);
}

}  // namespace UI::Elements
