// Rectangles on the canvas: anchors, pivots and offsets at several window sizes, the safe area, and
// layout groups.
#include <gtest/gtest.h>

#include "ui_fixture.h"

namespace platform::ui {
namespace {

using testing::UiTest;

// Lower-left and upper-right corner, with y growing upwards from the bottom of the canvas.
struct Corners {
    float x0, y0, x1, y1;
};

/// The rectangle of `o` in canvas units, as laid out last.
Corners CanvasRect(const SceneObject& o) {
    // Reads what the last pass computed, so a test has to call Layout after a change before it
    // asks again.
    const auto& rt = *o.GetComponent<RectLayout>();
    const Rect r = rt.GetRect();
    // Maps only two opposite corners. That describes the rectangle while it is moved or scaled,
    // but not once it is turned, so the turn below is checked by the pivot.
    const Vector2 a = rt.ToCanvas(r.Min()), b = rt.ToCanvas(r.Max());
    return {a.x, a.y, b.x, b.y};
}

::testing::AssertionResult Same(Corners actual, Corners expected) {
    // The comparison is strict, so a coordinate that is not a number fails too.
    const float e = 1e-3f;
    if (std::fabs(actual.x0 - expected.x0) < e && std::fabs(actual.y0 - expected.y0) < e &&
        std::fabs(actual.x1 - expected.x1) < e && std::fabs(actual.y1 - expected.y1) < e)
        return ::testing::AssertionSuccess();
    return ::testing::AssertionFailure()
           << "(" << actual.x0 << ", " << actual.y0 << ")-(" << actual.x1 << ", " << actual.y1 << ") is not ("
           << expected.x0 << ", " << expected.y0 << ")-(" << expected.x1 << ", " << expected.y1 << ")";
}

class Anchors : public UiTest {};

// One set of elements is laid out three times without touching it, so the sizes also show that a
// later pass keeps nothing from the earlier one.
TEST_F(Anchors, PlaceRectanglesAtTheReferenceSizeHalfSizeAndOnATallerPhone) {
    struct Case {
        const char* name;
        // The size is added to the span between the anchors. The bar spans 1080, and -80 makes it
        // 1000 wide; where both anchors coincide it is the plain size.
        Vector2 anchorMin, anchorMax, pivot, position, size;
        Corners reference;  // canvas units at 1080×1920 (and 540×960)
        // The width sets the scale, 720 / 1080 = 2/3, and 1600 / (2/3) gives the 2400. Elements
        // anchored at the top move up by 480, those in the middle by 240, and those at the bottom
        // stay.
        Corners tall;       // canvas units at 720×1600: the canvas is 1080×2400
    } cases[] = {
        {"badge at the top left",
         {0, 1},
         {0, 1},
         {0, 1},
         {40, -40},
         {200, 100},
         {40, 1780, 240, 1880},
         {40, 2260, 240, 2360}},
        {"button at the bottom right",
         {1, 0},
         {1, 0},
         {1, 0},
         {-40, 40},
         {300, 120},
         {740, 40, 1040, 160},
         {740, 40, 1040, 160}},
        {"panel in the middle",
         {0.5f, 0.5f},
         {0.5f, 0.5f},
         {0.5f, 0.5f},
         {0, 0},
         {600, 400},
         {240, 760, 840, 1160},
         {240, 1000, 840, 1400}},
        {"bar stretched along the top",
         {0, 1},
         {1, 1},
         {0.5f, 1},
         {0, 0},
         {-80, 150},
         {40, 1770, 1040, 1920},
         {40, 2250, 1040, 2400}},
        {"whole screen less a margin",
         {0, 0},
         {1, 1},
         {0.5f, 0.5f},
         {0, 0},
         {-100, -200},
         {50, 100, 1030, 1820},
         {50, 100, 1030, 2300}},
        {"pivot at its own corner, moved from the middle",
         {0.5f, 0.5f},
         {0.5f, 0.5f},
         {0, 0},
         {100, -50},
         {200, 100},
         {640, 910, 840, 1010},
         {640, 1150, 840, 1250}},
    };
    SceneObject& canvas = MakeCanvas();
    std::vector<SceneObject*> elements;
    for (const Case& c : cases) {
        SceneObject& o = scene.CreateObject(c.name, &canvas.GetTransform());
        auto& rt = o.AddComponent<RectLayout>();
        rt.anchorMin = c.anchorMin;
        rt.anchorMax = c.anchorMax;
        rt.pivot = c.pivot;
        rt.anchoredPosition = c.position;
        rt.sizeDelta = c.size;
        elements.push_back(&o);
    }

    Layout(1080, 1920);
    // Screen positions at full size, kept for comparison with the half-size window.
    std::vector<Vector2> full;
    for (size_t i = 0; i < std::size(cases); ++i) {
        EXPECT_TRUE(Same(CanvasRect(*elements[i]), cases[i].reference)) << cases[i].name << " at 1080x1920";
        full.push_back(Middle(*elements[i]));
    }
    // The canvas keeps its 1080×1920 units and only the scale changes, so the same reference
    // corners apply.
    Layout(540, 960);
    EXPECT_FLOAT_EQ(canvas.GetComponent<Canvas>()->ScaleFactor(), 0.5f);
    for (size_t i = 0; i < std::size(cases); ++i) {
        EXPECT_TRUE(Same(CanvasRect(*elements[i]), cases[i].reference)) << cases[i].name << " at 540x960";
        const Vector2 half = Middle(*elements[i]);
        EXPECT_FLOAT_EQ(half.x * 2, full[i].x)
            << cases[i].name << ": exactly half of the reference on screen";
        EXPECT_FLOAT_EQ(half.y * 2, full[i].y) << cases[i].name;
    }
    Layout(720, 1600);
    EXPECT_FLOAT_EQ(canvas.GetComponent<Canvas>()->Size().y, 2400.0f) << "the taller phone gains height";
    for (size_t i = 0; i < std::size(cases); ++i)
        EXPECT_TRUE(Same(CanvasRect(*elements[i]), cases[i].tall)) << cases[i].name << " at 720x1600";
}

// The panel's pivot is at (640, 960) on the canvas: the middle (540, 960) moved by 100. All the
// numbers below are measured from there.
TEST_F(Anchors, ChildrenFollowTheirParentsRectangleTurnAndScaleAboutItsPivot) {
    SceneObject& canvas = MakeCanvas();
    SceneObject& panel = MakeElement(canvas, "Panel", Vector2::Half(), {100, 0}, {400, 200});
    // The pivot goes with the anchor at (1, 1). The panel's upper-right corner is (840, 1060), and
    // -10 each way puts the pivot at (830, 1050).
    SceneObject& corner = MakeElement(panel, "Corner", {1, 1}, {-10, -10}, {50, 50});
    corner.GetTransform().SetLocalPosition({0, 0, -30});  // z is the element's own; the layout keeps it
    Layout(1080, 1920);
    EXPECT_TRUE(Same(CanvasRect(corner), {780, 1000, 830, 1050}));
    // (830, 1050) less the panel's pivot (640, 960) gives (190, 90).
    const Vector3 local = corner.GetTransform().LocalPosition();
    EXPECT_FLOAT_EQ(local.x, 190) << "the pivot's place relative to the parent's pivot";
    EXPECT_FLOAT_EQ(local.y, 90);
    EXPECT_FLOAT_EQ(local.z, -30);

    // The corner lay 140 to 190 across and 40 to 90 up from the pivot; doubling gives 280 to 380
    // and 80 to 180.
    panel.GetTransform().SetLocalScale({2, 2, 1});
    Layout(1080, 1920);
    EXPECT_TRUE(Same(CanvasRect(corner), {640 + 280, 960 + 80, 640 + 380, 960 + 180}))
        << "scaled about (640, 960)";
    // The scale is put back first so that the turn is tested alone.
    panel.GetTransform().SetLocalScale({1, 1, 1});
    panel.GetTransform().SetLocalEulerAngles({0, 0, 90});
    Layout(1080, 1920);
    // a quarter turn about the panel's pivot: the corner's pivot (190, 90) from it goes to (-90, 190)
    const Vector2 pivot = corner.GetComponent<RectLayout>()->ToCanvas({0, 0});
    // The turn goes through sines and cosines, so the result is compared with a tolerance.
    EXPECT_NEAR(pivot.x, 640 - 90, 1e-3f);
    EXPECT_NEAR(pivot.y, 960 + 190, 1e-3f);
}

// Two canvases share the window and the inset, and differ in whether they use the safe area.
TEST_F(Anchors, TheSafeAreaKeepsTheBottomStripFreeOnCanvasesThatAskForIt) {
    SceneObject& windows = MakeCanvas("Windows");
    SceneObject& banner = MakeCanvas("Banner", 10);
    banner.GetComponent<Canvas>()->useSafeArea = false;
    SceneObject& button = MakeElement(windows, "Button", {0.5f, 0}, {0, 20}, {300, 100});
    SceneObject& top = MakeElement(windows, "Top", {0.5f, 1}, {0, 0}, {300, 100});
    SceneObject& ad = MakeElement(banner, "Ad", {0.5f, 0}, {0, 0}, {1080, 150});
    // At 1080×1920 the scale is 1, so 150 is the same in pixels and canvas units. The button's
    // bottom edge is then 150 + 20 = 170.
    ui.SetBottomInset(150);
    Layout(1080, 1920);
    EXPECT_TRUE(Same(CanvasRect(button), {390, 170, 690, 270}));
    EXPECT_TRUE(Same(CanvasRect(top), {390, 1820, 690, 1920})) << "the top edge stays where it is";
    EXPECT_TRUE(Same(CanvasRect(ad), {0, 0, 1080, 150})) << "the banner's own canvas sits in the strip";
    // Without the limit at zero the button would sit at 15 instead of 20.
    ui.SetBottomInset(-5);
    Layout(1080, 1920);
    EXPECT_TRUE(Same(CanvasRect(button), {390, 20, 690, 120})) << "a negative inset counts as none";
}

// Fitting by width would give a scale of 1920 / 1080 and a canvas only about 607 units high. The
// minimum height of 1440 takes over instead: 1080 / 1440 = 0.75.
TEST_F(Anchors, ALandscapeWindowFitsTheCanvasByHeightSoEveryEdgeStaysOnScreen) {
    SceneObject& canvas = MakeCanvas();
    SceneObject& corner = MakeElement(canvas, "Corner", {1, 0}, {0, 0}, {100, 100});
    Layout(1920, 1080);
    const Canvas& c = *canvas.GetComponent<Canvas>();
    EXPECT_FLOAT_EQ(c.Size().y, 1440) << "fitted to the minimum height";
    EXPECT_FLOAT_EQ(c.ScaleFactor(), 0.75f);
    // {1, 0} is a fraction of the rectangle, its lower-right corner. On screen y grows downwards,
    // so the bottom edge is at 1080.
    const Vector2 p = ui.ScreenPoint(*corner.GetComponent<RectLayout>(), {1, 0}).value();
    EXPECT_FLOAT_EQ(p.x, 1920);
    EXPECT_FLOAT_EQ(p.y, 1080);
}

TEST_F(Anchors, OffsetsAndFillDescribeTheSameRectangle) {
    RectLayout rt;
    // An off-centre pivot shows that the offsets depend on the edges alone.
    rt.pivot = {0.25f, 0.75f};
    // The edges are left, right, top, bottom. The minimum offset is (left, bottom), and the
    // maximum is (-right, -top), since it points inwards from the upper-right anchor.
    rt.Fill({10, 20, 30, 40});
    EXPECT_EQ(rt.anchorMin, (Vector2{0, 0}));
    EXPECT_EQ(rt.anchorMax, (Vector2{1, 1}));
    EXPECT_EQ(rt.OffsetMin(), (Vector2{10, 40}));
    EXPECT_EQ(rt.OffsetMax(), (Vector2{-20, -30}));
}

class LayoutGroups : public UiTest {
protected:
    // Returns the children in the order of creation, which is also the order in which the groups
    // place them. The size given here counts only where the group does not set it.
    std::vector<SceneObject*> Children(SceneObject& parent, int n, Vector2 size) {
        std::vector<SceneObject*> out;
        for (int i = 0; i < n; ++i)
            out.push_back(&MakeElement(parent, "C" + std::to_string(i), Vector2::Half(), {}, size));
        return out;
    }
};

TEST_F(LayoutGroups, ARowSharesItsWidthAndAColumnStacksFromTheTop) {
    SceneObject& canvas = MakeCanvas();
    SceneObject& row = MakeElement(canvas, "Row", {0, 0}, {0, 0}, {1000, 100});
    auto& h = row.AddComponent<HorizontalLayoutGroup>();
    h.padding = {10, 10, 5, 5};
    h.spacing = 20;
    // Controlling and expanding the width shares it equally, so the children's own 50 is ignored.
    // The height is the row's 100 less 5 above and 5 below.
    h.controlChildWidth = h.forceExpandWidth = h.controlChildHeight = true;
    auto parts = Children(row, 4, {50, 50});
    SceneObject& column = MakeElement(canvas, "Column", {0, 1}, {0, 0}, {200, 600});
    auto& v = column.AddComponent<VerticalLayoutGroup>();
    v.spacing = 10;
    // The column does not control the children's size, so they keep 100×40 and are centred in 200,
    // from x = 50 to 150.
    v.childAlignment = TextAnchor::UpperCenter;
    auto rows = Children(column, 3, {100, 40});
    column.GetTransform().GetChild(1)->Object().SetActive(false);  // inactive children take no place
    Layout(1080, 1920);
    // (1000 - 20 of padding - 3 gaps of 20) / 4 = 230 each, 90 tall
    for (int i = 0; i < 4; ++i) {
        // A step is one part and one gap, 230 + 20. The last part ends at 990, which leaves the
        // right padding of 10.
        const float x = 10.0f + 250.0f * static_cast<float>(i);
        EXPECT_TRUE(Same(CanvasRect(*parts[static_cast<size_t>(i)]), {x, 5, x + 230, 95})) << "part " << i;
    }
    // The first row hangs from the top at 1920. The next visible one starts 40 + 10 below it, at
    // 1870.
    EXPECT_TRUE(Same(CanvasRect(*rows[0]), {50, 1880, 150, 1920}));
    EXPECT_TRUE(Same(CanvasRect(*rows[2]), {50, 1830, 150, 1870})) << "the inactive row left no gap";
}

TEST_F(LayoutGroups, AGridFillsRowsFromTheUpperLeftAndCentresTheBlock) {
    SceneObject& canvas = MakeCanvas();
    SceneObject& page = MakeElement(canvas, "Page", {0, 0}, {0, 0}, {1000, 1000});
    auto& grid = page.AddComponent<GridLayoutGroup>();
    // Three columns take 3 × 300 + 2 × 10 = 920; a fourth would need 1230 and not fit in 1000.
    grid.cellSize = {300, 300};
    grid.spacing = {10, 10};
    grid.childAlignment = TextAnchor::MiddleCenter;
    // The children's own size of 1×1 is replaced by the cell size.
    auto cells = Children(page, 10, {1, 1});
    Layout(1080, 1920);
    // three columns fit: a block of 920 across, centred 40 in; four rows of 300 + gaps = 1230 tall
    EXPECT_TRUE(Same(CanvasRect(*cells[0]), {40, 1115 - 300, 340, 1115}));
    // Two steps of 310 from 40 give 660.
    EXPECT_TRUE(Same(CanvasRect(*cells[2]), {660, 815, 960, 1115}));
    // The fourth cell begins the second row, 310 lower.
    EXPECT_TRUE(Same(CanvasRect(*cells[3]), {40, 505, 340, 805}));
    // The block is taller than the page and overflows by 115 at both ends. The single cell in the
    // last row stays at the left of the block and is not centred by itself.
    EXPECT_TRUE(Same(CanvasRect(*cells[9]), {40, -115, 340, 185}));
    grid.constraint = GridLayoutGroup::Constraint::FixedColumnCount;
    // Ten cells now make two rows, 610 tall, so the block runs from 195 to 805. Across, (1000 -
    // 1540) / 2 = -270 is where it starts.
    grid.constraintCount = 5;
    Layout(1080, 1920);
    // five to a row: 1540 across, wider than the page, still centred on it
    EXPECT_TRUE(Same(CanvasRect(*cells[0]), {-270, 505, 30, 805}));
    EXPECT_TRUE(Same(CanvasRect(*cells[4]), {970, 505, 1270, 805}));
    EXPECT_TRUE(Same(CanvasRect(*cells[5]), {-270, 195, 30, 495}));
}

}  // namespace
}  // namespace platform::ui
