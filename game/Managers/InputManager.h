#pragma once

#include <cstdint>

#include "GameEngine/Infrastracture/Interfaces/IFixedUpdate.h"
#include "GameEngine/Infrastracture/Singletons/Singleton.h"
#include "GameEngine/Infrastracture/Types/Event.h"

namespace Managers {

/// Turns the on-screen controls (the platform Input's "Jump" and "Horizontal" axes) into a set of
/// button flags, sampled once per physics step, and reports each change of that set.
class InputManager final : public GameEngine::Infrastracture::Singletons::Singleton,
                           public GameEngine::Infrastracture::Interfaces::IFixedUpdate {
public:
    /// Flags of a reported set. `None` is 1, not 0: every set contains it, so nothing pressed is 1 and a
    /// held screen is 3. Test single flags with HasFlag; never compare a whole set with `None`.
    enum class Button : int32_t { None = 1, Jump = 2, Left = 4, Right = 8 };

    static constexpr const char* JumpAxis = "Jump";
    static constexpr const char* HorizontalAxis = "Horizontal";

    /// Raised on the physics step in which the set differs from the last reported one, with the new set,
    /// before it becomes the last reported set. Listeners run on the main thread inside the step and may
    /// subscribe or unsubscribe (that takes effect from the next report).
    GameEngine::Infrastracture::Types::Event<Button> OnButtonsClick;

    /// Every physics step, in every game state: reads the axes of the Input of the bootstrap's scene
    /// (SingletonManager::GetScene) and reports a change. Without one nothing is read or reported.
    void FixedUpdate() override;

    /// The last reported set; `None` until the first report.
    Button PrevButtons() const { return _prevButtons; }

    static bool HasFlag(Button set, Button flag) {
        return (static_cast<int32_t>(set) & static_cast<int32_t>(flag)) != 0;
    }

private:
    Button _prevButtons = Button::None;
};

constexpr InputManager::Button operator|(InputManager::Button a, InputManager::Button b) {
    return static_cast<InputManager::Button>(static_cast<int32_t>(a) | static_cast<int32_t>(b));
}

}  // namespace Managers
