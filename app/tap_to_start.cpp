/*
 * Shows a caption between races and starts the next race on a tap. OnInput turns the held "Jump"
 * axis into single taps and notes when the game state last changed; Caption decides both what Draw
 * shows and whether a tap counts. The overlay callback holds `this`, so the destructor has to
 * remove it before the object goes away.
 */
#include "tap_to_start.h"

#include "GameEngine/Gameplay/BaseInitManager.h"
#include "GameEngine/Gameplay/State.h"
#include "GameEngine/Infrastracture/Singletons/SingletonManager.h"
#include "Managers/GameManager.h"
#include "platform/engine.h"
#include "platform/render.h"
#include "platform/ui.h"

namespace holdrace {

using GameEngine::Gameplay::State;
using GameEngine::Infrastracture::Singletons::SingletonManager;

namespace {

Managers::GameManager* Game() {
    if (!GameEngine::Gameplay::BaseInitManager::IsInited())
        return nullptr;
    return SingletonManager::Get<Managers::GameManager>();
}

}  // namespace

TapToStart::TapToStart(platform::Engine& engine) : engine_(engine) {
    // Without a renderer no caption is drawn, but OnInput works just the same.
    if (platform::Renderer* renderer = engine_.GetRenderer())
        overlay_ = renderer->AddOverlay([this](platform::Overlay2D& overlay) { Draw(overlay); });
    area_ = &engine_.GetScene().CreateObject("TapArea");
    area_->AddComponent<platform::ui::RectLayout>();
    area_->AddComponent<platform::ui::Canvas>().sortingOrder = -1000;
    area_->AddComponent<platform::ui::HoldArea>();
}

TapToStart::~TapToStart() {
    if (platform::Renderer* renderer = engine_.GetRenderer(); renderer && overlay_)
        renderer->RemoveOverlay(overlay_);
    engine_.GetScene().Destroy(*area_);
}

void TapToStart::OnInput() {
    const bool down = engine_.GetInput().GetAxis("Jump") > 0;
    // A tap is the step from up to down, so a finger that stays down counts once.
    const bool tapped = down && !pressed_;
    // Stored before the returns below: a press begun while there is no game yet is not taken for a
    // new tap later.
    pressed_ = down;

    Managers::GameManager* game = Game();
    if (!game)
        return;
    const double now = engine_.GetTime().GameTime();
    const State state = game->gameState.Get();
    // `known_` makes the first call start the clock even if the state happens to equal the initial
    // `state_`.
    if (!known_ || state != state_) {
        known_ = true;
        state_ = state;
        stateSince_ = now;
    }
    // A tap that comes too soon after a state change is dropped, not saved up: the finger must
    // lift and press again. This keeps a press from the end of a race from starting the next one.
    if (!tapped || !Caption() || now - stateSince_ < ButtonDelaySeconds || engine_.QuitRequested())
        return;
    // the start, claim and continue buttons: straight into the next race
    game->StartGame();
}

const char* TapToStart::Caption() const {
    Managers::GameManager* game = Game();
    if (!game)
        return nullptr;
    // A state without a caption is also one in which OnInput ignores taps.
    switch (game->gameState.Get()) {
        case State::Idle:
            return "Tap to start";
        case State::LevelPass:
            return "You won! Tap for the next race";
        case State::GameOver:
            return "Beaten. Tap to race again";
        default:
            return nullptr;
    }
}

void TapToStart::Draw(platform::Overlay2D& overlay) const {
    const char* caption = Caption();
    if (!caption)
        return;
    const float w = static_cast<float>(overlay.Width()), h = static_cast<float>(overlay.Height());
    // A width of 540 gives 33.75; at 64 the quotient would be 4, so the minimum of 18 applies.
    const float size = std::max(18.0f, w / 16.0f);
    const char* hint = "Hold to drive, let go to brake";
    const float small = size * 0.6f;
    // The wider of the two lines plus one text size, which leaves half a size free on either side.
    const float boxWidth =
        std::max(overlay.MeasureText(caption, size), overlay.MeasureText(hint, small)) + size;
    const float top = h * 0.14f;  // over the sky, clear of the cars
    // The box reaches from 0.4 sizes above `top` to 2.0 sizes below it, around both lines, the
    // second of which is placed 1.15 sizes down.
    overlay.DrawRect((w - boxWidth) / 2, top - size * 0.4f, boxWidth, size * 2.4f,
                     platform::Color(0, 0, 0, 0.55f));
    overlay.DrawText(caption, w / 2, top, size, platform::Color::White(), platform::TextAlign::Center);
    overlay.DrawText(hint, w / 2, top + size * 1.15f, small, platform::Color(1, 1, 1, 0.85f),
                     platform::TextAlign::Center);
}

}  // namespace holdrace
