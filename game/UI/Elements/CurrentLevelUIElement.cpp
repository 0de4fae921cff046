/*
 * Caches the progress manager at readiness and formats its current level into the caption when a
 * race starts.
 */
#include "UI/Elements/CurrentLevelUIElement.h"

#include <fmt/format.h>

#include "GameEngine/Infrastracture/Singletons/SingletonManager.h"
#include "Managers/ProgressManager.h"
#include "platform/ui.h"

namespace UI::Elements {

using GameEngine::Infrastracture::Singletons::SingletonManager;

void CurrentLevelUIElement::OnSystemReady() {
    // Taken before the base step, because readiness during Start also runs OnGameStarted, which
    // needs the manager to write the caption.
    _progressManager = SingletonManager::Get<Managers::ProgressManager>();
    UIElement::OnSystemReady();
}

void CurrentLevelUIElement::OnGameStarted() {
    const auto* progress = _progressManager.Get();
    auto* caption = _fields.Get(levelText, "levelText");
    if (progress && caption)
        caption->SetText(fmt::format(fmt::runtime(LevelFormat), progress->progressLevel.Get()));
    UIElement::OnGameStarted();
}

}  // namespace UI::Elements
