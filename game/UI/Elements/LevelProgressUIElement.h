#pragma once

#include <cstdint>

#include "GameEngine/UI/Elements/UIElement.h"
#include "platform/resources.h"

namespace platform {
class Transform;
namespace ui {
class Text;
}
}  // namespace platform

namespace Managers {
class LevelManager;
class ProgressManager;
}  // namespace Managers

namespace UI::Elements {

/// The level progress strip: the level number and the next one, and between them one part per rival
/// of the level, filled for every rival already beaten; after a won race the rival just beaten fills
/// up. The creating window sets the state right after creating it; the strip is built once, when it
/// becomes ready, and does not follow later changes. Main thread only.
class LevelProgressUIElement : public GameEngine::UI::Elements::UIElement {
public:
    enum class State : int32_t { Fail = 0, Complete = 1 };

    platform::ui::Text* currentLevelText = nullptr;
    platform::ui::Text* nextLevelText = nullptr;
    /// The template of one part; its root carries a LevelPartUIElement.
    platform::TemplateRef partTemplate;
    /// Parent of the parts, which are added as its last children.
    platform::Transform* list = nullptr;

    /// Stores the state the strip is built for; call it before the strip is ready. Unset means Fail.
    void Init(State state);
    /// Builds the strip from the current level: shown = the progress level (one less when no rival is
    /// left and the state is Complete, since that win already raised it); the texts read shown and
    /// shown + 1; with k = TotalEnemyCount − enemyCount − 1, part i is Filled below k, Empty above it,
    /// and at k Filling for Complete and Filled for Fail. Without a current level, or with fields the
    /// template left empty, one error is logged and only what can be built is.
    void Init();

protected:
    /// The element readiness, the two managers, then Init().
    void OnSystemReady() override;

private:
    Managers::LevelManager* _levelManager = nullptr;
    Managers::ProgressManager* _progressManager = nullptr;
    State _state = State::Fail;
};

}  // namespace UI::Elements
