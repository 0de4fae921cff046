/*
 * Writes the current level's money reward into a text when the element becomes ready.
 * OnSystemReady fetches the level manager and UpdateText reads the level through it, so the fetch
 * has to come before the write.
 */
#include "UI/Elements/EarnedMoneyUIElement.h"

#include <fmt/format.h>

#include "GameEngine/Infrastracture/Singletons/SingletonManager.h"
#include "Level.h"
#include "Managers/LevelManager.h"
#include "platform/log.h"
#include "platform/ui.h"

namespace UI::Elements {

using GameEngine::Infrastracture::Singletons::SingletonManager;

void EarnedMoneyUIElement::OnSystemReady() {
    UIElement::OnSystemReady();
    _levelManager = SingletonManager::Get<Managers::LevelManager>();
    UpdateText();
}

void EarnedMoneyUIElement::UpdateText() {
    auto* reward = _fields.Get(text, "text");
    const auto* levels = _levelManager.Get();
    if (!reward || !levels)
        return;
    const Level* level = levels->CurrentLevel.Get().Get();
    if (!level) {
        platform::log::Error(
            "[EarnedMoneyUIElement::UpdateText] there is no live level to take the reward from");
        return;
    }
    // fmt::runtime moves the check of the format string from compile time to this call, so a
    // malformed EarnedFormat would throw here instead of failing the build.
    reward->SetText(fmt::format(fmt::runtime(EarnedFormat), level->moneyReward));
}

}  // namespace UI::Elements
