// The pager in a headless engine: swipes made of pointer events at screen pixels over the virtual
// clock, snaps to the nearest page or, after a flick, the next one, the ends it never passes, pages
// added at run time with their dots, buttons on the pages, a template that sets it up, and bad calls.
#include <gtest/gtest.h>

#include <cmath>
#include <string>
#include <vector>

#include "platform/engine.h"
#include "platform/log.h"
#include "platform/resources.h"
#include "platform/ui.h"

namespace platform::ui {
namespace {

// Settings for an engine with a 540 by 960 window. Twice those pixels gives a canvas of 1080 by
// 1920 units, and every pixel distance in the pager tests rests on that ratio.
EngineSettings Headless() {
    EngineSettings settings;
    settings.assetsDir = HOLDRACE_TEST_ASSETS;
    settings.windowWidth = 540;  // two canvas units per pixel
    settings.windowHeight = 960;
    return settings;
}

/// A 900×1200 viewport in the middle of the screen with three pages, each with a 300×300 button in
/// its middle, and a row of dots below. A page is 450 pixels wide on screen.
class PagerTest : public ::testing::Test {
protected:
    // The 900 unit viewport divided by two units per pixel. It turns a difference in scroll
    // position, which counts in pages, into screen pixels, so it must change together with the
    // viewport width or the window width.
    static constexpr float PagePixels = 450;

    // Sets the pager up in the order a caller would: content, dot container, colours and listener
    // first, then the pages, because AddPage needs the content to put a page in.
    PagerTest() {
        SceneObject& canvas = scene.CreateObject("Canvas");
        canvas.AddComponent<RectLayout>();
        canvas.AddComponent<Canvas>();
        viewport = &Element(canvas, "Viewport", {0, 100}, {900, 1200});
        viewport->AddComponent<RectMask>();
        pager = &viewport->AddComponent<Pager>();
        SceneObject& content = scene.CreateObject("Content", &viewport->GetTransform());
        content.AddComponent<RectLayout>().Fill();
        pager->content = content.GetComponent<RectLayout>();
        dots = &Element(canvas, "Dots", {0, -600}, {400, 40});
        pager->pageIndicator = dots->GetComponent<RectLayout>();
        pager->currentDotColor = Color(1, 0.6f, 0.1f);
        pager->otherDotColor = Color(0.2f, 0.3f, 0.4f);
        // The event passes the page as a float. It is stored as an int so that the tests can
        // compare whole lists of page numbers.
        pager->onPageChanged.AddListener([this](float page) { changes.push_back(static_cast<int>(page)); });
        for (int i = 0; i < 3; ++i) AddPage();
        // One frame lays everything out. Before it, ScreenPoint has no laid-out rectangle to
        // answer from and ScreenMiddle would report a failure.
        engine.RunFrame();
    }

    // Makes a child with a RectLayout whose anchors stay at their defaults; only position and size
    // are set. Both are in canvas units, not in the pixels that the pointer helpers use. The scene
    // owns the object, so the reference is good for as long as the object lives there.
    SceneObject& Element(SceneObject& parent, const std::string& name, Vector2 position, Vector2 size) {
        SceneObject& o = scene.CreateObject(name, &parent.GetTransform());
        auto& rt = o.AddComponent<RectLayout>();
        rt.anchoredPosition = position;
        rt.sizeDelta = size;
        return o;
    }
    /// A page made outside the pager, with its button, added as the last page.
    void AddPage() {
        // Taken before the page is stored, so the first page gets 0 and its name, its entry in
        // `clicks` and its place in `pages` all agree.
        const int index = static_cast<int>(pages.size());
        SceneObject& page = scene.CreateObject("Page" + std::to_string(index));
        SceneObject& card = Element(page, "Card", {0, 0}, {300, 300});
        card.AddComponent<Image>();
        clicks.push_back(0);
        // The listener keeps the index, not a reference to the counter: `clicks` grows with each
        // added page and may move its elements, which would leave such a reference dangling.
        card.AddComponent<Button>().onClick.AddListener(
            [this, index] { ++clicks[static_cast<size_t>(index)]; });
        // The page starts at the root of the scene and has no RectLayout of its own. ScreenMiddle
        // later reads one from it, so the tests count on the page having one once the pager has
        // taken it in.
        pages.push_back(&page);
        pager->AddPage(page);
    }
    // Puts the pager at rest on a page without a snap. The frame moves the pages to their places
    // on screen, and the list is cleared last so that a case sees just the changes its own gesture
    // causes.
    void ShowPage(int page) {
        pager->GoToPage(page, false);
        engine.RunFrame();
        changes.clear();
    }

    // The middle of an object in window pixels, ready for use as a pointer position. A missing
    // layout is recorded as a failure but does not stop the test; the point outside the window
    // stands in so that the empty result is not read.
    Vector2 ScreenMiddle(const SceneObject& o) {
        auto at = ui.ScreenPoint(*o.GetComponent<RectLayout>());
        EXPECT_TRUE(at) << o.Name() << " was not laid out";
        return at.value_or(Vector2{-1, -1});
    }
    // The card sits in the middle of its page, so this point hits its button, provided that page
    // is the one shown.
    Vector2 CardOf(int page) {
        return ScreenMiddle(pages[static_cast<size_t>(page)]->GetTransform().Find("Card")->Object());
    }
    /// A point of the viewport below the cards, where only the pager takes presses.
    Vector2 Empty() { return *ui.ScreenPoint(*viewport->GetComponent<RectLayout>(), {0.5f, 0.2f}); }

    void Pointer(PointerInput::Kind kind, Vector2 at) { ui.InjectPointer({kind, 1, at.x, at.y}); }
    /// Presses at `from`, moves `dx` pixels sideways in `frames` equal steps, one frame apart, and holds.
    void Drag(Vector2 from, float dx, int frames) {
        // No frame runs between the press and the first one in the loop, so the drag starts from
        // exactly `from`.
        Pointer(PointerInput::Kind::Down, from);
        for (int k = 1; k <= frames; ++k) {
            // The frame comes before the move so that time passes between two positions; the
            // pager's speed depends on it. No frame follows the last move, which leaves the length
            // of the hold to the caller.
            engine.RunFrame();
            // Each position is computed from the start instead of adding up steps, so rounding
            // does not build up and the last one is `from.x + dx`. With dx -150 in 2 frames the
            // moves go to -75 and -150.
            Pointer(PointerInput::Kind::Move,
                    {from.x + dx * static_cast<float>(k) / static_cast<float>(frames), from.y});
        }
    }
    /// Drag, then lets go `hold` frames later where the pointer stands.
    void Swipe(Vector2 from, float dx, int frames, int hold = 1) {
        Drag(from, dx, frames);
        // These frames carry no movement. One keeps the speed of a flick alive, while ten are
        // enough for the same drag to count as held still.
        for (int i = 0; i < hold; ++i) engine.RunFrame();
        // The release is at the position of the last move, so it adds no distance and no speed of
        // its own.
        Pointer(PointerInput::Kind::Up, {from.x + dx, from.y});
    }
    /// Frames until the snap has played out, and one more for the layout.
    void Settle() {
        // The limit turns a snap that never ends into a failed check instead of a hanging test.
        // The assertion below leaves just this helper, not the test that called it.
        for (int i = 0; i < 200 && pager->IsSnapping(); ++i) engine.RunFrame();
        ASSERT_FALSE(pager->IsSnapping());
        engine.RunFrame();
    }
    /// The shown page stands exactly in the viewport, where the layout put it.
    void ExpectShown(int page, const std::string& why) {
        EXPECT_EQ(pager->CurrentPage(), page) << why;
        // Compared exactly: a finished snap must land on the whole page number, not merely close
        // to it. The screen positions below get a small tolerance because they pass through the
        // layout's float arithmetic.
        EXPECT_EQ(pager->ScrollPosition(), static_cast<float>(page)) << why;
        const Vector2 p = ScreenMiddle(*pages[static_cast<size_t>(page)]), v = ScreenMiddle(*viewport);
        EXPECT_NEAR(p.x, v.x, 0.01f) << why;
        EXPECT_NEAR(p.y, v.y, 0.01f) << why;
    }
    std::vector<Color> DotColours() {
        std::vector<Color> out;
        // Walks the dots in child order, which is page order. Inactive ones are skipped because
        // spare dots can remain as children until the frame ends. A shown dot must carry an Image,
        // since its colour is read without a check.
        for (Transform* dot : dots->GetTransform().Children())
            if (dot->Object().ActiveSelf())
                out.push_back(dot->Object().GetComponent<Image>()->color);
        return out;
    }

    // Must stay the first member: the two references below are bound to parts of it while the
    // fixture is being constructed.
    Engine engine{Headless()};
    Scene& scene = engine.GetScene();
    UISystem& ui = engine.UI();
    SceneObject* viewport = nullptr;
    SceneObject* dots = nullptr;
    Pager* pager = nullptr;
    std::vector<SceneObject*> pages;
    // Clicks per page, at the same index as in `pages`.
    std::vector<int> clicks;
    // Pages reported by onPageChanged, oldest first, since the list was last cleared.
    std::vector<int> changes;
};

// Distance and speed decide apart from each other. With a page of 450 pixels, 150 is a third and
// falls back, 300 is two thirds and goes on. The same 150 in 2 frames is 75 pixels a frame,
// fifteen times the slow drag, and turns the page in spite of the short way.
TEST_F(PagerTest, AReleaseSnapsToTheNearestPageOrAfterAFlickToTheNextOneAndNeverPastTheEnds) {
    // half a page is 225 pixels; slow is 5 pixels a frame (500 units a second, half the flick speed),
    // a flick 150 pixels in 2 frames
    struct Case {
        const char* name;
        int start;
        float dx;
        int frames;
        int expected;
        int hold = 1;  // frames between the last move and the release
    } cases[] = {
        {"less than half a page, slowly, comes back", 0, -150, 30, 0},
        {"more than half a page, slowly, goes on", 0, -300, 60, 1},
        {"a flick of the same short way goes on", 0, -150, 2, 1},
        {"a quick short drag held still before the release comes back", 0, -150, 2, 0, 10},
        {"a slow short drag back comes back", 1, 150, 30, 1},
        {"a flick back goes back", 1, 150, 2, 0},
        {"more than half a page back, slowly, goes back", 2, 300, 60, 1},
        {"a flick before the first page stays on it", 0, 150, 2, 0},
        {"a flick past the last page stays on it", 2, -150, 2, 2},
        {"a long drag far past the last page stays on it", 2, -800, 160, 2},
    };
    for (const Case& c : cases) {
        // All cases share one pager, so each first puts it back on its own start page.
        ShowPage(c.start);
        Swipe(Empty(), c.dx, c.frames, c.hold);
        // No frame has run since the release, so the snap must start with the release itself, even
        // when it leads back to the page it came from.
        EXPECT_TRUE(pager->IsSnapping()) << c.name << ": the release animates";
        Settle();
        ExpectShown(c.expected, c.name);
        // A change is reported once, and a swipe that ends where it began reports nothing.
        EXPECT_EQ(changes, c.expected == c.start ? std::vector<int>{} : std::vector<int>{c.expected})
            << c.name;
    }
}

// Dragging left raises the scroll position: 300 pixels from page 1 give 1 + 300/450. Past an end
// the way is multiplied by the elasticity, so 0.3 of two thirds is 0.2 of a page. With elasticity
// 1 a drag of 400 pixels would give 0.89, and the limit of half a page cuts it to 2.5.
TEST_F(PagerTest, WhileHeldThePagesFollowThePointerAndOnlyAShareOfItPastTheEnds) {
    // 300 pixels are two thirds of a page
    struct Case {
        const char* name;
        float elasticity;
        int start;
        float dx;
        float shown;
    } cases[] = {
        {"between pages they follow the pointer", 0.3f, 1, -300, 1 + 2.0f / 3},
        {"before the first page a share of the way", 0.3f, 0, 300, -0.2f},
        {"past the last page a share of the way", 0.3f, 2, -300, 2.2f},
        {"without elasticity they stop at the end", 0, 0, 300, 0},
        {"never more than half a page", 1, 2, -400, 2.5f},
    };
    for (const Case& c : cases) {
        // Set before the drag because the pager applies it while the pointer moves. It stays on
        // the shared pager, so each case names its own value.
        pager->elasticity = c.elasticity;
        ShowPage(c.start);
        const Vector2 before = ScreenMiddle(*pages[static_cast<size_t>(c.start)]);
        // Twenty steps of 15 or 20 pixels are faster than the slow drags of the swipe test, so
        // without the still frames that follow, the release could count as a flick.
        Drag(Empty(), c.dx, 20);
        for (int i = 0; i < 10; ++i) engine.RunFrame();  // held still: no flick
        EXPECT_NEAR(pager->ScrollPosition(), c.shown, 1e-4f) << c.name;
        // For the first case (1 - 1.667) * 450 is -300: the page has moved left exactly as far as
        // the pointer. With elasticity 0.3 before the first page the result is 90 pixels to the
        // right for a drag of 300.
        EXPECT_NEAR(ScreenMiddle(*pages[static_cast<size_t>(c.start)]).x,
                    before.x + (static_cast<float>(c.start) - c.shown) * PagePixels, 0.01f)
            << c.name << ": the layout shows the pages where the pager says";
        EXPECT_EQ(pager->CurrentPage(), c.start) << c.name << ": the page changes only on release";
        Pointer(PointerInput::Kind::Up, {Empty().x + c.dx, Empty().y});
        Settle();
        // A release at rest goes to the nearest page inside the range. 1.667 rounds to 2 and -0.2
        // to 0, while 2.5 rounds up to 3 and is brought back to 2, the last page.
        ExpectShown(std::clamp(static_cast<int>(std::lround(c.shown)), 0, 2), c.name);
    }
}

// One press can end as a click or as a drag, never as both. The pager must take the pointer over
// from the button once the movement is long enough, and leave it alone before that.
TEST_F(PagerTest, ButtonsOnThePagesClickUnlessTheirPressBecomesADrag) {
    struct Case {
        const char* name;
        float dx;  // pixels the pointer moves between press and release, slowly
        int clicks;
        int page;
    } cases[] = {
        {"a tap clicks", 0, 1, 1},
        {"a wiggle under the drag threshold still clicks", 6, 1, 1},
        {"a drag that begins on the button moves the pages instead", -300, 0, 2},
    };
    for (const Case& c : cases) {
        ShowPage(1);
        // Resets the counts but keeps one entry for each page, which the listeners index into.
        clicks.assign(clicks.size(), 0);
        Swipe(CardOf(1), c.dx, 10);
        Settle();
        // The neighbours' zeros matter too: their buttons are outside the viewport and must not
        // receive the press.
        EXPECT_EQ(clicks, (std::vector<int>{0, c.clicks, 0})) << c.name;
        ExpectShown(c.page, c.name);
    }
}

TEST_F(PagerTest, AddingPagesAndRefreshingTheLayoutCountsThemAndRebuildsTheDots) {
    const Color current = pager->currentDotColor, other = pager->otherDotColor;
    EXPECT_EQ(pager->PageCount(), 3);
    EXPECT_EQ(DotColours(), (std::vector<Color>{current, other, other}));

    AddPage();
    EXPECT_EQ(pager->PageCount(), 4);
    ASSERT_EQ(DotColours().size(), 4u);
    // The dots are found by child index, which is safe here because the size was asserted just
    // before.
    const auto& first = *dots->GetTransform().GetChild(0)->Object().GetComponent<RectLayout>();
    const auto& fourth = *dots->GetTransform().GetChild(3)->Object().GetComponent<RectLayout>();
    EXPECT_FLOAT_EQ(first.anchoredPosition.x, -fourth.anchoredPosition.x) << "a row centred in its container";
    // Four dots have three steps between them, 3 * 40 = 120 units, so the centred row runs from
    // -60 to 60. The fixture sets neither dot size nor spacing, so the sum rests on the pager's
    // defaults.
    EXPECT_FLOAT_EQ(fourth.anchoredPosition.x - first.anchoredPosition.x, 3 * (24 + 16));

    pager->GoToPage(3, false);
    engine.RunFrame();
    ExpectShown(3, "the added page is placed after the others");
    EXPECT_EQ(DotColours(), (std::vector<Color>{other, other, other, current}));

    // Deactivating a page is not enough for the pager to count again; the explicit refresh below
    // makes it look at its children.
    pages[2]->SetActive(false);
    pages[3]->SetActive(false);
    pager->RefreshLayout();
    EXPECT_EQ(pager->PageCount(), 2) << "inactive children are no pages";
    // The 3 comes from GoToPage and the 1 from the refresh, which finds page 3 beyond the two that
    // are left. Adding the pages reported nothing, since the current page stayed 0.
    EXPECT_EQ(changes, (std::vector<int>{3, 1})) << "the current page moves back to the last one";
    EXPECT_EQ(DotColours(), (std::vector<Color>{other, current}));
    // The colours above are already right because inactive dots are skipped. The child count is
    // right only after a frame, when destroyed objects are really removed.
    engine.RunFrame();
    EXPECT_EQ(dots->GetTransform().ChildCount(), 2) << "the spare dots are gone";
    ExpectShown(1, "after the refresh");

    Swipe(Empty(), -150, 2);
    Settle();
    ExpectShown(1, "a flick past the new last page stays on it");
}

// Uses an engine of its own instead of the fixture, so the pager's references, colours and timing
// come from the template alone.
TEST(PagerTemplate, ATemplateSetsThePagerUpAndAButtonTurnsItsPages) {
    Engine engine(Headless());
    TemplateRef screen = engine.Resources().ParseTemplate(R"({
      "name": "Shop", "components": [{"type": "RectLayout"}, {"type": "Canvas"}],
      "children": [
        {"name": "Viewport", "components": [
          {"type": "RectLayout", "sizeDelta": [900, 1200]},
          {"type": "RectMask"},
          {"type": "Pager", "content": {"ref": "Viewport/Content"}, "pageIndicator": {"ref": "Dots"},
           "dotSprite": {"asset": "UI/Sprites/Circle"}, "dotSize": [30, 30], "dotSpacing": 10,
           "currentDotColor": "#FF9F1A", "otherDotColor": "#3A4A6B", "snapDuration": 0.2,
           "snapEase": "OutQuad", "flickSpeed": 1500, "elasticity": 0.5}
        ], "children": [
          {"name": "Content", "components": [
            {"type": "RectLayout", "anchorMin": [0, 0], "anchorMax": [1, 1], "sizeDelta": [0, 0]}
          ], "children": [
            {"name": "First", "components": [{"type": "RectLayout"}]},
            {"name": "Second", "components": [{"type": "RectLayout"}]}
          ]}
        ]},
        {"name": "Dots", "components": [
          {"type": "RectLayout", "anchoredPosition": [0, -700], "sizeDelta": [300, 40]}
        ]},
        {"name": "Next", "components": [
          {"type": "RectLayout", "anchoredPosition": [0, 800], "sizeDelta": [200, 150]},
          {"type": "Image"},
          {"type": "Button", "onClick": [{"ref": "Viewport", "operation": "NextPage"}]}
        ]}
      ]
    })",
                                                          "Shop.json");
    ASSERT_TRUE(screen);
    SceneObject& root = Instantiate(screen, engine.GetScene());
    auto* pager = root.GetTransform().Find("Viewport")->Object().GetComponent<Pager>();
    ASSERT_NE(pager, nullptr);
    EXPECT_EQ(pager->snapEase, Ease::OutQuad);
    EXPECT_EQ(pager->flickSpeed, 1500);
    // Counts the pages and builds the dots without waiting for a frame, so both can be checked
    // before anything is laid out.
    pager->RefreshLayout();
    EXPECT_EQ(pager->PageCount(), 2) << "the template's own pages";
    Transform& dots = *root.GetTransform().Find("Dots");
    ASSERT_EQ(dots.ChildCount(), 2);
    const Image& dot = *dots.GetChild(0)->Object().GetComponent<Image>();
    ASSERT_TRUE(dot.sprite);
    EXPECT_EQ(dot.sprite->Name(), "UI/Sprites/Circle");
    // The first dot belongs to the page shown at the start, so it has the template's current
    // colour.
    EXPECT_EQ(dot.color, Color::FromBytes(0xFF, 0x9F, 0x1A));
    EXPECT_EQ(dot.GetComponent<RectLayout>()->sizeDelta, (Vector2{30, 30}));

    engine.RunFrame();
    EXPECT_TRUE(engine.UI().Tap(*root.GetTransform().Find("Next")->Object().GetComponent<RectLayout>()));
    // The page number changes with the tap, while the scroll position is still on its way; only
    // the frames below bring it to 1.
    EXPECT_EQ(pager->CurrentPage(), 1);
    for (int i = 0; i < 20; ++i) engine.RunFrame();  // 0.4 s: the 0.2 s snap is over
    EXPECT_EQ(pager->ScrollPosition(), 1);
}

// Misuse is reported by object and page name and leaves the pager usable: the same pager and page
// work once content is assigned.
TEST(PagerBadUse, WithoutContentOrPagesItLogsAndNeverCrashes) {
    Engine engine(Headless());
    log::Capture capture;
    SceneObject& canvas = engine.GetScene().CreateObject("Canvas");
    canvas.AddComponent<RectLayout>();
    canvas.AddComponent<Canvas>();
    SceneObject& viewport = engine.GetScene().CreateObject("Viewport", &canvas.GetTransform());
    viewport.AddComponent<RectLayout>().sizeDelta = {900, 1200};
    Pager& pager = viewport.AddComponent<Pager>();
    SceneObject& page = engine.GetScene().CreateObject("Page");

    pager.AddPage(page);
    EXPECT_EQ(capture.Count("[Pager::AddPage] 'Viewport' has no content to put page 'Page' in"), 1);
    // Called twice on purpose. A layout may be refreshed often, and the missing content must not
    // fill the log.
    pager.RefreshLayout();
    pager.RefreshLayout();
    EXPECT_EQ(capture.Count("[Pager::RefreshLayout] 'Viewport' has no content; it shows no pages"), 1)
        << "said once";
    pager.GoToPage(2);
    EXPECT_EQ(capture.Count("[Pager::GoToPage] 'Viewport' has no pages to show page 2 of"), 1);
    engine.RunFrame();
    // The middle of the window, inside the viewport. The 170 pixels to the left would be a real
    // drag if there were pages; here it must leave page and scroll position at 0.
    engine.UI().InjectPointer({PointerInput::Kind::Down, 1, 270, 480});
    engine.RunFrame();
    engine.UI().InjectPointer({PointerInput::Kind::Move, 1, 100, 480});
    engine.UI().InjectPointer({PointerInput::Kind::Up, 1, 100, 480});
    EXPECT_EQ(pager.CurrentPage(), 0);
    EXPECT_EQ(pager.ScrollPosition(), 0);

    SceneObject& content = engine.GetScene().CreateObject("Content", &viewport.GetTransform());
    pager.content = &content.AddComponent<RectLayout>();
    pager.AddPage(page);
    // With a single page the valid range is 0 to 0, so 7 is brought down to 0 and the log names
    // both numbers.
    pager.GoToPage(7, false);
    EXPECT_EQ(capture.Count("[Pager::GoToPage] 'Viewport' has pages 0 to 0; showing 0 instead of 7"), 1);
    EXPECT_EQ(pager.CurrentPage(), 0);
}

}  // namespace
}  // namespace platform::ui
