/*
 * Moves one slider for the player and one per rival along with their progress on the track.
 * OnGameStarted decides which enemy sliders are shown, and OnFrame writes the values and hides
 * sliders whose agent is gone. Both get the holder through Agents and look up rivals through
 * EnemyAt, where slider i belongs to agent i. Problems with agents from either path end in
 * ReportMissingAgents, which shares one flag between them.
 */
#include "UI/Elements/MiniMapUIElement.h"

#include <fmt/format.h>

#include "EnemyControl.h"
#include "GameAgentsHolder.h"
#include "Gameplay/PlayerControl.h"
#include "platform/log.h"
#include "platform/ui.h"

namespace UI::Elements {

void MiniMapUIElement::OnGameStarted() {
    const GameAgentsHolder* agents = Agents();
    for (size_t i = 0; i < enemyProgress.size(); ++i) {
        platform::ui::Slider* slider = _fields.Get(enemyProgress, i, "enemyProgress");
        if (!slider)
            continue;
        // A missing holder or agent gives null here, which hides the slider in the next step.
        const EnemyControl* enemy = EnemyAt(agents, i);
        slider->Object().SetActive(enemy && enemy->Object().ActiveSelf());
    }
    UIElement::OnGameStarted();
}

void MiniMapUIElement::OnFrame() {
    if (!IsReady())
        return;
    const GameAgentsHolder* agents = Agents();
    if (platform::ui::Slider* slider = _fields.Get(playerProgress, "playerProgress")) {
        const Gameplay::PlayerControl* player = agents ? agents->playerControl.Get() : nullptr;
        if (player) {
            slider->SetValue(player->TrackProgressNormalized());
        } else {
            // Without a holder, Agents has already made the report, so only a holder that lacks a
            // player is reported here.
            if (agents)
                ReportMissingAgents("the scene's GameAgentsHolder has no player agent");
            if (slider->Object().ActiveSelf())
                slider->Object().SetActive(false);
        }
    }
    for (size_t i = 0; i < enemyProgress.size(); ++i) {
        platform::ui::Slider* slider = _fields.Get(enemyProgress, i, "enemyProgress");
        if (!slider)
            continue;
        // This loop never shows a slider, so one hidden at the start for an inactive rival stays
        // hidden even though its value is still written.
        if (const EnemyControl* enemy = EnemyAt(agents, i))
            slider->SetValue(enemy->TrackProgressNormalized());
        else if (slider->Object().ActiveSelf())
            slider->Object().SetActive(false);
    }
}

const GameAgentsHolder* MiniMapUIElement::Agents() {
    // The search repeats on each call until a holder is found, so one that appears later is picked
    // up, and one that has gone is looked for again.
    if (!_agents)
        _agents = GetScene().FindObjectOfType<GameAgentsHolder>();
    if (!_agents)
        ReportMissingAgents("the scene has no GameAgentsHolder");
    return _agents.Get();
}

const EnemyControl* MiniMapUIElement::EnemyAt(const GameAgentsHolder* agents, size_t index) {
    if (!agents)
        return nullptr;
    const EnemyControl* enemy =
        index < agents->enemyControls.size() ? agents->enemyControls[index].Get() : nullptr;
    // With 4 sliders and 3 listed agents, index 3 ends up here on every frame. The flag is tested
    // before the call as well, so the message is not formatted again each time.
    if (!enemy && !_reportedMissingAgents)
        ReportMissingAgents(
            fmt::format("{0} enemy sliders, but the scene's GameAgentsHolder has no enemy agent {1} "
                        "(it lists {2})",
                        enemyProgress.size(), index, agents->enemyControls.size()));
    return enemy;
}

void MiniMapUIElement::ReportMissingAgents(std::string_view what) {
    if (_reportedMissingAgents)
        return;
    // The flag is never cleared and covers every kind of missing agent, so the first report
    // silences later ones with a different cause.
    _reportedMissingAgents = true;
    platform::log::Error("[MiniMapUIElement] {0}; the sliders without an agent stay hidden", what);
}

}  // namespace UI::Elements
