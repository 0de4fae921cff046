#pragma once

#include "GameEngine/Infrastracture/BehaviourExtended.h"
#include "platform/math.h"
#include "platform/tween.h"
#include "platform/ui.h"

namespace GameEngine::UI::Elements {

class BaseButton;

/// The press animation of a button: pressing shrinks its BaseButton's mainContainer to 0.85, letting go
/// or sliding off the button grows it back to 1, each over 0.3 s from the scale it has. Every pointer
/// event replaces the running tween, which stops where it stands.
class ButtonAnimation final : public Infrastracture::BehaviourExtended,
                              public platform::ui::PointerDownReceiver,
                              public platform::ui::PointerUpReceiver,
                              public platform::ui::PointerExitReceiver {
public:
    static constexpr float AnimationDuration = 0.3f;
    static constexpr float DownSize = 0.85f;

    void OnPointerDown(platform::ui::PointerInfo& e) override;
    void OnPointerUp(platform::ui::PointerInfo& e) override;
    void OnPointerExit(platform::ui::PointerInfo& e) override;

    /// Tweens the mainContainer's local scale from where it stands to `size` over AnimationDuration.
    void ToSize(platform::Vector3 size);

protected:
    void OnCreated() override;

private:
    platform::Vector3 _downSize{DownSize, DownSize, DownSize};
    platform::Vector3 _upSize{1, 1, 1};
    BaseButton* _baseButton = nullptr;
    platform::Tween _tween;
};

}  // namespace GameEngine::UI::Elements
