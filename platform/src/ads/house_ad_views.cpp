/*
 * Builds the object trees of a banner and a full-screen interstitial and hands back the parts that
 * change while they show. Pictures come through a cache by name, and a picture that is not there
 * leaves a plain coloured rectangle in its place. Both trees start in their waiting state: the
 * banner's creative is inactive, and the interstitial's close button is locked with its icon
 * hidden until ShowCountdown opens it. Only the banner strip, the interstitial's backdrop and the
 * close disc stay hit-test targets; the other graphics opt out, so a press on them lands on one of
 * those three.
 */
#include "ads/house_ad_views.h"

#include <filesystem>
#include <string>

#include "platform/resources.h"

namespace platform::detail {

namespace {

constexpr Color Navy = Color::FromBytes(0x1B, 0x2A, 0x4A);
constexpr Color Light = Color::FromBytes(0xF4, 0xF7, 0xFB);
constexpr Color Muted = Color::FromBytes(0xC9, 0xD3, 0xE3);
constexpr Color Orange = Color::FromBytes(0xFF, 0x9F, 0x1A);
constexpr Color Yellow = Color::FromBytes(0xFF, 0xD4, 0x3B);
constexpr Color EmptyPart = Color::FromBytes(0x3A, 0x4A, 0x6B);

/// A UI object under `parent` with its rectangle: anchor and pivot at `anchor`, `pos` away from it.
SceneObject& Element(Scene& scene, const char* name, SceneObject& parent, Vector2 anchor, Vector2 pos,
                     Vector2 size) {
    SceneObject& o = scene.CreateObject(name, &parent.GetTransform());
    auto& rt = o.AddComponent<ui::RectLayout>();
    // With anchor and pivot on the same point, offsets count from the matching corner or edge of
    // the parent: {1, 1} with {-40, -40} puts the object's top right corner 40 units left of and
    // below the parent's. As both anchors coincide, sizeDelta is the full size.
    rt.anchorMin = rt.anchorMax = rt.pivot = anchor;
    rt.anchoredPosition = pos;
    rt.sizeDelta = size;
    return o;
}

ui::Image& AddImage(SceneObject& o, std::shared_ptr<ui::Sprite> sprite, Color color, bool sliced = false) {
    auto& image = o.AddComponent<ui::Image>();
    // Slicing needs a sprite, so a null one falls back to Simple even when `sliced` is set.
    image.type = sliced && sprite ? ui::ImageType::Sliced : ui::ImageType::Simple;
    image.preserveAspect = !sliced && sprite;
    // Moved only after the two tests above, which would otherwise see an empty pointer.
    image.sprite = std::move(sprite);
    image.color = color;
    return image;
}

ui::Text& AddText(SceneObject& o, std::string text, float size, Color color,
                  ui::TextAnchor alignment = ui::TextAnchor::MiddleCenter) {
    auto& t = o.AddComponent<ui::Text>();
    t.text = std::move(text);
    t.fontSize = size;
    t.color = color;
    t.alignment = alignment;
    t.wrap = false;
    t.bestFit = true;
    // The lower bound for best fit, 60% of the asked size: text of 52 may shrink to 31.2 to stay
    // on its single line.
    t.minFontSize = size * 0.6f;
    t.hitTestTarget = false;
    return t;
}

/// The small "Ad" badge every ad carries.
void AdBadge(Scene& scene, HouseAdSprites& sprites, SceneObject& parent, Vector2 pos, float height) {
    // Width follows height at 1.6 to 1, so a height of 40 gives a 64 × 40 pill with text of size
    // 24.8. The position counts from the parent's top left corner.
    SceneObject& badge = Element(scene, "AdBadge", parent, {0, 1}, pos, {height * 1.6f, height});
    AddImage(badge, sprites.Get("Pill"), Yellow, true).hitTestTarget = false;
    SceneObject& label = Element(scene, "Label", badge, {0.5f, 0.5f}, {0, 0}, {height * 1.6f, height});
    AddText(label, "Ad", height * 0.62f, Navy);
}

/// A root object with a canvas of its own at `sortingOrder`, over the whole screen, banner strip included.
SceneObject& CanvasRoot(Scene& scene, const char* name, int sortingOrder) {
    SceneObject& root = scene.CreateObject(name);
    root.AddComponent<ui::RectLayout>();
    auto& canvas = root.AddComponent<ui::Canvas>();
    canvas.sortingOrder = sortingOrder;
    canvas.useSafeArea = false;
    return root;
}

}  // namespace

std::shared_ptr<ui::Sprite> HouseAdSprites::Get(std::string_view name) {
    // A null entry counts as a hit too: a name whose picture was missing or failed to load is not
    // looked up on disk again while its entry stays cached.
    for (const auto& [known, sprite] : cache_)
        if (known == name)
            return sprite;
    std::shared_ptr<ui::Sprite> sprite;
    // The load path carries no extension; ".png" is added only for the existence test. "Pill" is
    // loaded as "UI/Sprites/Pill" and tested as Resources/UI/Sprites/Pill.png in the assets
    // directory.
    const std::string path = "UI/Sprites/" + std::string(name);
    // Selects the overload of exists that does not throw: a file system error reads as "not there"
    // and gives a null sprite.
    std::error_code ec;
    // Asked only for pictures that are there, so content without the game's sprites logs nothing.
    if (resources_ && std::filesystem::exists(resources_->AssetsDir() / "Resources" / (path + ".png"), ec))
        sprite = resources_->LoadData<ui::Sprite>(path);
    cache_.emplace_back(std::string(name), sprite);
    return sprite;
}

BannerParts BuildBanner(Scene& scene, HouseAdSprites& sprites, AdPosition position) {
    SceneObject& root = CanvasRoot(scene, "HouseAdBanner", HouseAds::BannerSortingOrder);
    // Serves as both anchor and pivot height, so the strip lies inside the screen against its
    // edge: 1 for the top, 0 for any other position.
    const float edge = position == AdPosition::Top ? 1.0f : 0.0f;
    SceneObject& strip = scene.CreateObject("Strip", &root.GetTransform());
    auto& rt = strip.AddComponent<ui::RectLayout>();
    // The anchors span the full width, so the zero x in sizeDelta means "as wide as the parent",
    // while y is a plain height.
    rt.anchorMin = {0, edge};
    rt.anchorMax = {1, edge};
    rt.pivot = {0.5f, edge};
    rt.sizeDelta = {0, HouseAds::BannerHeight};
    AddImage(strip, nullptr, Navy);  // the strip takes presses on the banner: nothing under it is hit

    SceneObject& line = scene.CreateObject("Edge", &strip.GetTransform());
    auto& lineRt = line.AddComponent<ui::RectLayout>();
    // The line runs along the strip's side that faces the rest of the screen: for a top banner
    // `edge` is 1, which puts it at 0, the strip's bottom.
    lineRt.anchorMin = {0, 1 - edge};
    lineRt.anchorMax = {1, 1 - edge};
    lineRt.pivot = {0.5f, 1 - edge};
    lineRt.sizeDelta = {0, 6};
    AddImage(line, nullptr, EmptyPart).hitTestTarget = false;

    SceneObject& creative = scene.CreateObject("Creative", &strip.GetTransform());
    creative.AddComponent<ui::RectLayout>().Fill();
    // Until this is activated only the bare strip and its line show; the badge is a child, so it
    // appears together with the creative.
    creative.SetActive(false);
    AdBadge(scene, sprites, creative, {14, -12}, 40);
    // The row is laid out by hand from the left: the badge ends at 14 + 64 = 78, the icon covers
    // 96 to 214 and the texts start at 240. Widening one means moving those after it.
    SceneObject& icon = Element(scene, "Icon", creative, {0, 0.5f}, {96, 0}, {118, 118});
    AddImage(icon, sprites.Get("Circle"), Orange).hitTestTarget = false;
    SceneObject& car = Element(scene, "Car", icon, {0.5f, 0.5f}, {0, 0}, {96, 96});
    AddImage(car, sprites.Get("IconCar"), Light).hitTestTarget = false;
    SceneObject& title = Element(scene, "Title", creative, {0, 0.5f}, {240, 24}, {560, 64});
    AddText(title, "Holdrace Garage", 52, Light, ui::TextAnchor::MiddleLeft);
    SceneObject& tagline = Element(scene, "Tagline", creative, {0, 0.5f}, {240, -32}, {560, 48});
    AddText(tagline, "Ten cars to unlock", 40, Muted, ui::TextAnchor::MiddleLeft);
    SceneObject& open = Element(scene, "Open", creative, {1, 0.5f}, {-36, 0}, {210, 96});
    AddImage(open, sprites.Get("Pill"), Orange, true).hitTestTarget = false;
    SceneObject& openText = Element(scene, "Label", open, {0.5f, 0.5f}, {0, 0}, {190, 80});
    AddText(openText, "OPEN", 44, Light);
    return {&root, &creative};
}

InterstitialParts BuildInterstitial(Scene& scene, HouseAdSprites& sprites) {
    SceneObject& root = CanvasRoot(scene, "HouseAdInterstitial", HouseAds::InterstitialSortingOrder);
    SceneObject& backdrop = scene.CreateObject("Backdrop", &root.GetTransform());
    backdrop.AddComponent<ui::RectLayout>().Fill();
    AddImage(backdrop, nullptr, Navy);  // takes every press: nothing below is hit while the ad shows

    AdBadge(scene, sprites, root, {40, -60}, 64);

    SceneObject& card = Element(scene, "Card", root, {0.5f, 0.5f}, {0, -20}, {920, 1240});
    AddImage(card, sprites.Get("Rounded"), Light, true).hitTestTarget = false;
    // Offsets down to the coin row count from the card's top: caption 60 to 160, showcase 190 to
    // 750, tagline 790 to 870, coins 885 to 965. The hint hangs from the bottom instead and covers
    // 1020 to 1170 of the card's 1240.
    SceneObject& caption = Element(scene, "Caption", card, {0.5f, 1}, {0, -60}, {820, 100});
    AddText(caption, "NEW IN THE GARAGE", 72, Navy);
    SceneObject& showcase = Element(scene, "Showcase", card, {0.5f, 1}, {0, -190}, {780, 560});
    AddImage(showcase, sprites.Get("Rounded"), Orange, true).hitTestTarget = false;
    SceneObject& car = Element(scene, "Car", showcase, {0.5f, 0.5f}, {0, -10}, {400, 400});
    AddImage(car, sprites.Get("IconCar"), Light).hitTestTarget = false;
    SceneObject& line = Element(scene, "Tagline", card, {0.5f, 1}, {0, -790}, {820, 80});
    AddText(line, "Ten cars to unlock", 60, Navy);
    SceneObject& coins = Element(scene, "Coins", card, {0.5f, 1}, {0, -885}, {820, 80});
    SceneObject& coin = Element(scene, "Coin", coins, {0, 0.5f}, {70, 0}, {76, 76});
    AddImage(coin, sprites.Get("IconCoin"), Color::White()).hitTestTarget = false;
    SceneObject& earn = Element(scene, "Text", coins, {0, 0.5f}, {166, 0}, {640, 72});
    AddText(earn, "Win races, earn coins", 48, EmptyPart, ui::TextAnchor::MiddleLeft);
    SceneObject& hint = Element(scene, "Hint", card, {0.5f, 0}, {0, 70}, {760, 150});
    // Looks like a button but has no Button component, so a press here goes to the backdrop.
    AddImage(hint, sprites.Get("Button"), Navy, true).hitTestTarget = false;
    SceneObject& hintIcon = Element(scene, "Icon", hint, {0, 0.5f}, {50, 0}, {100, 100});
    AddImage(hintIcon, sprites.Get("IconCar"), Light).hitTestTarget = false;
    SceneObject& hintText = Element(scene, "Text", hint, {0, 0.5f}, {170, 0}, {560, 90});
    AddText(hintText, "Tap Garage to choose", 52, Light, ui::TextAnchor::MiddleLeft);

    SceneObject& close = Element(scene, "Close", root, {1, 1}, {-40, -40}, {140, 140});
    InterstitialParts parts;
    parts.root = &root;
    parts.close = close.GetComponent<ui::RectLayout>();
    // The disc keeps its hit test because it is the graphic that takes presses for the Button on
    // the same object.
    parts.closeDisc = &AddImage(close, sprites.Get("Circle"), Color(1, 1, 1, 0.18f));
    auto& button = close.AddComponent<ui::Button>();
    button.interactable = false;
    parts.closeButton = &button;
    SceneObject& seconds = Element(scene, "Countdown", close, {0.5f, 0.5f}, {0, 0}, {120, 100});
    parts.countdown = &AddText(seconds, "", 64, Light);
    SceneObject& icon = Element(scene, "Icon", close, {0.5f, 0.5f}, {0, 0}, {76, 76});
    AddImage(icon, sprites.Get("IconClose"), Navy).hitTestTarget = false;
    icon.SetActive(false);
    parts.closeIcon = &icon;
    return parts;
}

// Switches the close control between counting and closable; it can be called repeatedly, and a
// part that is gone is skipped without affecting the others. (3, false) shows "3" on a faint disc
// with the button locked; (0, true) clears the number, shows the icon on a light disc and unlocks
// the button. Once closable, `secondsLeft` is ignored.
void ShowCountdown(const InterstitialParts& parts, int secondsLeft, bool closable) {
    if (ui::Text* text = parts.countdown.Get())
        text->text = closable ? std::string() : std::to_string(secondsLeft);
    if (SceneObject* icon = parts.closeIcon.Get())
        if (icon->ActiveSelf() != closable)
            icon->SetActive(closable);
    // The faint colour matches the one BuildInterstitial starts with; change both together, or the
    // disc jumps at the first call.
    if (ui::Image* disc = parts.closeDisc.Get())
        disc->color = closable ? Light : Color(1, 1, 1, 0.18f);
    if (ui::Button* button = parts.closeButton.Get())
        button->interactable = closable;
}

}  // namespace platform::detail
