#pragma once

#include <cstddef>
#include <string_view>
#include <vector>

#include "GameEngine/UI/Elements/UIElement.h"
#include "UI/Elements/TemplateFields.h"
#include "platform/handle.h"

namespace platform::ui {
class Slider;
}
class EnemyControl;
class GameAgentsHolder;

namespace UI::Elements {

/// The race's mini-map: one slider per car showing its share of the route (BaseAgentControl::
/// TrackProgressNormalized). Every frame, in every state, the player's slider and enemy slider i follow
/// the player and enemy agent i of the scene's GameAgentsHolder; on entering Start enemy slider i is
/// shown exactly when enemy agent i's object is itself active, so the rivals the level leaves out have
/// no dot (their slider values still follow them).
///
/// A slider without an agent (more enemy sliders than the holder lists, an agent that is gone, or no
/// holder at all) is hidden and left alone; the missing agents are reported once, as one error. The
/// holder is never created by this element.
class MiniMapUIElement final : public GameEngine::UI::Elements::UIElement {
public:
    platform::Handle<platform::ui::Slider> playerProgress;
    std::vector<platform::Handle<platform::ui::Slider>> enemyProgress;

protected:
    /// Shows the enemy sliders of active agents and hides the others, then the inherited hook.
    void OnGameStarted() override;
    /// Writes every slider's value (once the element is ready).
    void OnFrame() override;

private:
    /// The scene's holder (kept while it lives); nullptr, reported, without one.
    const GameAgentsHolder* Agents();
    /// Enemy agent `index`; nullptr, reported, when the holder has none there.
    const EnemyControl* EnemyAt(const GameAgentsHolder* agents, size_t index);
    /// Logs `what` as an error unless a missing agent was reported already (one error per element).
    void ReportMissingAgents(std::string_view what);

    platform::Handle<GameAgentsHolder> _agents;
    bool _reportedMissingAgents = false;
    TemplateFields _fields{"MiniMapUIElement"};
};

}  // namespace UI::Elements
