// The scene objects of the house ads: the banner strip and the interstitial overlay, built in code on
// canvases of their own.
#pragma once

#include <memory>
#include <string>
#include <string_view>

#include "platform/ads.h"
#include "platform/handle.h"
#include "platform/scene.h"
#include "platform/ui.h"

namespace platform::detail {

/// Icons from the resource store ("UI/Sprites/IconCar"), or nullptr when the store has none (test
/// content): the views then draw plain shapes. Each is looked up once.
class HouseAdSprites {
public:
    explicit HouseAdSprites(ResourceStore* resources) : resources_(resources) {}
    std::shared_ptr<ui::Sprite> Get(std::string_view name);

private:
    ResourceStore* resources_;
    std::vector<std::pair<std::string, std::shared_ptr<ui::Sprite>>> cache_;
};

struct BannerParts {
    Handle<SceneObject> root;      ///< the banner's canvas
    Handle<SceneObject> creative;  ///< the ad itself, inactive until it arrives
};
/// The banner canvas: a strip HouseAds::BannerHeight units high across the top or bottom edge.
BannerParts BuildBanner(Scene& scene, HouseAdSprites& sprites, AdPosition position);

struct InterstitialParts {
    Handle<SceneObject> root;  ///< the overlay's canvas
    Handle<ui::RectLayout> close;
    Handle<ui::Button> closeButton;
    Handle<ui::Image> closeDisc;
    Handle<ui::Text> countdown;
    Handle<SceneObject> closeIcon;  ///< shown once the button works
};
/// The interstitial's full-screen overlay, its close button not yet interactable.
InterstitialParts BuildInterstitial(Scene& scene, HouseAdSprites& sprites);
/// The close button's look: the seconds left while counting down, the close icon once `closable`.
void ShowCountdown(const InterstitialParts& parts, int secondsLeft, bool closable);

}  // namespace platform::detail
