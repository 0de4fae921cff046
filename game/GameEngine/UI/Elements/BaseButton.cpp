/*
 * Recolours a button's images for its enabled or dimmed look; images left unset are skipped.
 */
#include "GameEngine/UI/Elements/BaseButton.h"

#include "GameEngine/Extensions/GraphicExtentions.h"
#include "platform/ui.h"

namespace GameEngine::UI::Elements {

namespace {
void ChangeAlpha(platform::ui::Image* image, float alpha) {
    if (image)
        Extensions::GraphicExtentions::ChangeAlpha(*image, alpha);
}
}  // namespace

void BaseButton::SetEnabled(bool enabled) {
    const float alpha = enabled ? 1.0f : 0.25f;
    ChangeAlpha(foreground, alpha);
    ChangeAlpha(background, alpha);
    // This image is tinted rather than faded: its alpha stays 1, and its previous colour is
    // overwritten.
    if (background2)
        background2->SetColor(enabled ? platform::Color{1, 1, 1, 1} : platform::Color{0.5f, 0.5f, 0.5f, 1});
}

}  // namespace GameEngine::UI::Elements
