#include "main_button_keys.h"

#include "UI/Elements/Buttons/ReloadGameButton.h"
#include "UI/Elements/Buttons/StartButton.h"
#include "platform/window.h"
#include "screen_buttons.h"

namespace holdrace {

void MainButtonKeys::OnInput() {
    const bool down = engine_.GetInput().GetAxis(platform::axes::Submit) > 0;
    const bool pressed = down && !down_;
    down_ = down;
    if (!pressed || engine_.UI().TextInputActive())
        return;
    // an end screen's button first: it is the newer screen when both are still up in the same frame
    if (auto* reload = FindOnScreen<UI::Elements::Buttons::ReloadGameButton>(engine_))
        Press(engine_, *reload);
    else if (auto* start = FindOnScreen<UI::Elements::Buttons::StartButton>(engine_))
        Press(engine_, *start);
}

}  // namespace holdrace
