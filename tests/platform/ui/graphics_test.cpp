// What graphics build: image shapes (whole, nine-slice, filled), text with fallback glyphs, wrapping
// and alignment, and mesh modifiers; rebuilt only when something that shapes them changed.
#include <gtest/gtest.h>

#include <cmath>
#include <string>

#include "ui_fixture.h"

namespace platform::ui {
namespace {

using testing::UiTest;

// The extremes start the wrong way round, so the first vertex replaces all four. With no vertices
// the box stays inverted and has no usable bounds.
struct Box {
    float x0 = 1e30f, y0 = 1e30f, x1 = -1e30f, y1 = -1e30f;
};

// Looks at the vertex positions alone, so a vertex that no triangle uses would still widen the
// box.
Box Bounds(const VertexList& v) {
    Box b;
    for (const CanvasVertex& p : v.Vertices()) {
        b.x0 = std::min(b.x0, p.position.x);
        b.y0 = std::min(b.y0, p.position.y);
        b.x1 = std::max(b.x1, p.position.x);
        b.y1 = std::max(b.y1, p.position.y);
    }
    return b;
}

// Adds up the triangles' sizes by index. Overlapping triangles count twice, so the sum checked
// beside the bounds shows both holes and double cover.
float Area(const VertexList& v) {
    float area = 0;
    const auto& i = v.Indices();
    for (size_t t = 0; t + 2 < i.size(); t += 3) {
        const Vector3 a = v.Vertices()[i[t]].position, b = v.Vertices()[i[t + 1]].position,
                      c = v.Vertices()[i[t + 2]].position;
        // Half the cross product of two edges is the triangle's area; the absolute value makes the
        // winding irrelevant.
        area += std::fabs((b.x - a.x) * (c.y - a.y) - (c.x - a.x) * (b.y - a.y)) * 0.5f;
    }
    return area;
}

// A plain sprite of four bytes per pixel, each 200. The tests look at geometry, so only its size
// and border matter.
std::shared_ptr<Sprite> Picture(int w, int h, Edges border = {}) {
    return Sprite::FromPixels(w, h, std::vector<unsigned char>(static_cast<size_t>(w * h * 4), 200), "test",
                              border);
}

class Images : public UiTest {
protected:
    // The first call creates the canvas and later calls reuse the first root, so images pile up on
    // one canvas within a test. The numbered name keeps them apart.
    Image& Make(Vector2 size, Vector2 pivot = Vector2::Half()) {
        SceneObject& canvas = scene.Roots().empty() ? MakeCanvas() : *scene.Roots().front();
        SceneObject& o =
            MakeElement(canvas, "Image" + std::to_string(++count_), Vector2::Half(), {0, 0}, size);
        // Vertex positions are relative to the pivot. With {0, 0} the rectangle's lower-left
        // corner is the origin, and with the default its middle is.
        o.GetComponent<RectLayout>()->pivot = pivot;
        return Paint(o);
    }
    int count_ = 0;
};

// Vertex count, area and bounds are checked together, because each alone would let a wrong mesh
// through: a nine-slice without its middle has the same bounds as a whole one.
TEST_F(Images, EachTypeCoversTheRightPartOfItsRectangle) {
    struct Case {
        const char* name;
        std::function<void(Image&)> set;
        Vector2 size;
        Box bounds;  // own space; the pivot is at the middle
        float area;
        int vertices;
    } cases[] = {
        {"whole", [](Image& i) { i.sprite = Picture(64, 32); }, {400, 100}, {-200, -50, 200, 50}, 40000, 4},
        {"whole, keeping the sprite's aspect",
         [](Image& i) {
             i.sprite = Picture(64, 32);
             // The 2:1 sprite in a 400×100 rectangle is limited by the height, so it becomes
             // 200×100 and leaves 100 units free on either side.
             i.preserveAspect = true;
         },
         {400, 100},
         {-100, -50, 100, 50},
         20000,
         4},
        {"nine-slice: nine quads",
         [](Image& i) {
             i.sprite = Picture(64, 64, {16, 16, 16, 16});
             i.type = ImageType::Sliced;
         },
         {400, 100},
         {-200, -50, 200, 50},
         40000,
         36},
        {"nine-slice without its middle",
         [](Image& i) {
             i.sprite = Picture(64, 64, {16, 16, 16, 16});
             i.type = ImageType::Sliced;
             // The middle is 400 - 16 - 16 = 368 by 100 - 16 - 16 = 68. Dropping it leaves eight
             // quads, hence 32 vertices.
             i.fillCenter = false;
         },
         {400, 100},
         {-200, -50, 200, 50},
         40000 - 368 * 68,
         32},
        {"filled from the right",
         [](Image& i) {
             // No sprite is set here, and the fill method stays at its default, which this case
             // needs to run across. A quarter of 400 is 100, so the strip reaches from x = 100 to
             // 200.
             i.type = ImageType::Filled;
             i.fillOrigin = 1;
             i.fillAmount = 0.25f;
         },
         {400, 100},
         {100, -50, 200, 50},
         10000,
         4},
        {"filled from the top",
         [](Image& i) {
             i.type = ImageType::Filled;
             i.fillMethod = FillMethod::Vertical;
             // Origin 1 means the top for a vertical fill, while it meant the right edge for the
             // horizontal one. Half of the height leaves y from 0 to 50.
             i.fillOrigin = 1;
             i.fillAmount = 0.5f;
         },
         {400, 100},
         {-200, 0, 200, 50},
         20000,
         4},
        {"a quarter turn clockwise from the top",
         [](Image& i) {
             i.type = ImageType::Filled;
             i.fillMethod = FillMethod::Radial360;
             i.fillOrigin = 2;
             // A quarter turn covers exactly the upper-right quadrant, whose four corners are
             // enough: the centre, the top middle, the rectangle's corner and the right middle.
             i.fillAmount = 0.25f;
         },
         {200, 200},
         {0, 0, 100, 100},
         10000,
         4},
        {"a full turn",
         [](Image& i) {
             i.type = ImageType::Filled;
             i.fillMethod = FillMethod::Radial360;
             // Seven vertices agree with a fan of the centre, the four corners and the starting
             // point on the edge, which is needed again to close the turn.
             i.fillAmount = 1;
         },
         {200, 200},
         {-100, -100, 100, 100},
         40000,
         7},
        {"nothing filled",
         [](Image& i) {
             i.type = ImageType::Filled;
             // An amount of zero must give an empty mesh, not quads without area.
             i.fillAmount = 0;
         },
         {200, 200},
         {},
         0,
         0},
    };
    for (const Case& c : cases) {
        Image& image = Make(c.size);
        // The settings have to be in place before the layout pass, since the vertices are read
        // straight after it.
        c.set(image);
        Layout(1080, 1920);
        const VertexList& v = image.Vertices();
        EXPECT_EQ(v.Count(), c.vertices) << c.name;
        EXPECT_NEAR(Area(v), c.area, 1) << c.name;
        // Bounds of an empty mesh would be the inverted starting box, so there is nothing to
        // compare.
        if (c.vertices == 0)
            continue;
        const Box b = Bounds(v);
        EXPECT_NEAR(b.x0, c.bounds.x0, 1e-3f) << c.name;
        EXPECT_NEAR(b.y0, c.bounds.y0, 1e-3f) << c.name;
        EXPECT_NEAR(b.x1, c.bounds.x1, 1e-3f) << c.name;
        EXPECT_NEAR(b.y1, c.bounds.y1, 1e-3f) << c.name;
    }
}

TEST_F(Images, ANineSliceKeepsItsCornersAndShrinksThemOnlyWhenTheyWouldMeet) {
    // With the pivot at the lower left, a vertex position is directly its distance from that
    // corner.
    Image& image = Make({400, 100}, {0, 0});
    image.sprite = Picture(64, 64, {16, 16, 24, 8});  // left, right, top, bottom
    image.type = ImageType::Sliced;
    Layout(1080, 1920);
    // This reference is used only until the next layout; the later checks fetch the vertices
    // again.
    const auto& v = image.Vertices().Vertices();
    // the lower-left quad is the corner: 16 wide, 8 tall, whatever the rectangle's size
    EXPECT_FLOAT_EQ(v[2].position.x, 16);
    EXPECT_FLOAT_EQ(v[2].position.y, 8);
    // Texture coordinates follow the border in the sprite, not the drawn size: 16 / 64 across and
    // 8 / 64 up.
    EXPECT_FLOAT_EQ(v[2].uv.x, 0.25f);
    EXPECT_FLOAT_EQ(v[2].uv.y, 0.125f);
    // The borders add up to 32 both across and up, twice the 16 available, so each shrinks by
    // half.
    image.GetComponent<RectLayout>()->sizeDelta = {16, 16};  // smaller than both borders across
    Layout(1080, 1920);
    EXPECT_FLOAT_EQ(Bounds(image.Vertices()).x1, 16);
    EXPECT_FLOAT_EQ(image.Vertices().Vertices()[2].position.x, 8) << "16 + 16 shrunk to fit 16";
    EXPECT_FLOAT_EQ(image.Vertices().Vertices()[2].position.y, 4) << "8 + 24 shrunk to fit 16";
}

/// Mirrors the vertices left to right about the graphic's pivot.
class MirrorX : public MeshModifier {
public:
    // Changes positions in place and keeps the vertex count and indices. The result depends on
    // getting fresh vertices at each rebuild: mirroring an already mirrored mesh would undo it.
    void ModifyMesh(VertexList& v) override {
        for (int i = 0; i < v.Count(); ++i) {
            CanvasVertex p = v.Get(i);
            p.position.x = -p.position.x;
            v.Set(i, p);
        }
    }
    // Stands in for a setter of a modifier's own setting, which has to mark the graphic dirty for
    // the change to show.
    void Touch() { SetGraphicDirty(); }
};

TEST_F(Images, ModifiersRunOnEveryRebuildAndRebuildsHappenOnlyForChangesOfShape) {
    Image& image = Make({100, 50}, {0, 0});
    image.type = ImageType::Filled;
    // Half of 100 fills x from 0 to 50, which the mirror turns into -50 to 0. About the
    // rectangle's middle it would have been 50 to 100.
    image.fillAmount = 0.5f;
    MirrorX& mirror = image.Object().AddComponent<MirrorX>();
    Layout(1080, 1920);
    EXPECT_FLOAT_EQ(Bounds(image.Vertices()).x0, -50) << "mirrored about the pivot, not the middle";
    EXPECT_FLOAT_EQ(Bounds(image.Vertices()).x1, 0);
    const uint64_t built = image.MeshVersion();

    // The steps run in order on one image and their changes add up, so a new step has to suit the
    // state left by those before it.
    struct Step {
        const char* name;
        std::function<void()> change;
        bool rebuilds;
    } steps[] = {
        {"nothing changed", [] {}, false},
        {"moved",
         [&] {
             image.GetComponent<RectLayout>()->anchoredPosition = {300, 300};
         },
         false},
        {"turned and scaled",
         [&] {
             image.GetTransform().SetLocalScale({2, 2, 1});
         },
         false},
        {"recoloured", [&] { image.color = Color(1, 0, 0, 0.5f); }, false},
        {"faded by a group", [&] { image.Object().AddComponent<UIGroup>().alpha = 0.3f; }, false},
        {"filled further", [&] { image.fillAmount = 0.75f; }, true},
        {"resized",
         [&] {
             image.GetComponent<RectLayout>()->sizeDelta = {120, 50};
         },
         true},
        {"a modifier switched off", [&] { mirror.SetEnabled(false); }, true},
        {"a modifier's own setting", [&] { mirror.Touch(); }, true},
        {"marked by hand", [&] { image.SetVerticesDirty(); }, true},
    };
    uint64_t version = built;
    for (const Step& s : steps) {
        s.change();
        Layout(1080, 1920);
        // Compares with the version after the previous step and asks only whether it changed, not
        // by how much.
        EXPECT_EQ(image.MeshVersion() != version, s.rebuilds) << s.name;
        version = image.MeshVersion();
    }
    // The width is now 120 and the fill 0.75, so the right edge lies at 90. With the mirror still
    // active it would be 0.
    EXPECT_FLOAT_EQ(Bounds(image.Vertices()).x1, 90) << "the last rebuilds ran without the modifier";
}

// --- text ------------------------------------------------------------------------------------------

class Texts : public UiTest {
protected:
    // Skipping in SetUp also keeps the test body from running, so the glyph counts are not judged
    // without the font.
    void SetUp() override {
        if (!FontAsset::Default()->Ready())
            GTEST_SKIP() << "the DejaVu font is not installed";
    }
    // Wrapping is left at its default; tests that need a single line switch it off themselves.
    Text& Make(const std::string& s, Vector2 size, float fontSize = 50) {
        SceneObject& canvas = scene.Roots().empty() ? MakeCanvas() : *scene.Roots().front();
        SceneObject& o = MakeElement(canvas, "Text", Vector2::Half(), {0, 0}, size);
        Text& t = o.AddComponent<Text>();
        t.text = s;
        t.fontSize = fontSize;
        return t;
    }
};

TEST_F(Texts, EveryScriptTheGameNeedsHasGlyphsAndAnythingElseShowsTheFallback) {
    struct Case {
        const char* name;
        std::string text;
        // One for each code point without a glyph and one for each byte that cannot be decoded:
        // the cut sequence gives three and the overlong slash two.
        int fallbacks;
        // Spaces draw no quad, so "Zoë Ñandú" has nine characters but eight quads. Fallback glyphs
        // do count.
        int quads;  // visible glyphs
    } cases[] = {
        {"Latin with accents", "Zoë Ñandú", 0, 8},
        {"Latin Extended", "Łódź Ğüneş", 0, 9},
        {"Greek", "Ωμέγα", 0, 5},
        {"Cyrillic", "Гонщик", 0, 6},
        {"a script the font lacks", "中文", 2, 2},
        {"bytes that are not UTF-8",
         "a\xff\xfe"
         "b\xc3",
         3, 5},
        {"a cut four-byte sequence and an overlong slash", "\xf0\x9f\x98 \xc0\xaf", 5, 5},
        {"an empty text", "", 0, 0},
    };
    for (const Case& c : cases) {
        Text& t = Make(c.text, {1000, 100});
        t.wrap = false;
        Layout(1080, 1920);
        EXPECT_EQ(t.FallbackCount(), c.fallbacks) << c.name;
        EXPECT_EQ(t.Vertices().Count(), c.quads * 4) << c.name;
        // Even the empty text counts as one line, though it has no vertices.
        EXPECT_EQ(t.LineCount(), 1) << c.name;
        // The finished text is switched off so that it takes no part in the passes for the
        // following cases.
        t.Object().SetActive(false);
    }
}

TEST_F(Texts, LinesWrapAtSpacesAndTheBlockIsPlacedByTheAlignment) {
    Text& t = Make("Grease Monkey wins again", {400, 300});
    t.alignment = TextAnchor::MiddleCenter;
    Layout(1080, 1920);
    // Stops here if nothing wrapped, since the width and centring checks are meant for a block of
    // several lines.
    ASSERT_GE(t.LineCount(), 2);
    const Box b = Bounds(t.Vertices());
    constexpr float Padding = 14;  // the glyphs' distance-field margins, on both sides
    EXPECT_LE(b.x1 - b.x0, 400 + Padding) << "no line wider than the rectangle";
    // The tolerance is wide because the quads follow the glyphs' shapes, which are not symmetrical
    // about the line's middle.
    EXPECT_NEAR((b.x0 + b.x1) * 0.5f, 0, 20) << "centred across";
    EXPECT_NEAR((b.y0 + b.y1) * 0.5f, 0, 20) << "centred up and down";

    t.alignment = TextAnchor::UpperLeft;
    Layout(1080, 1920);
    const Box upper = Bounds(t.Vertices());
    // The pivot is in the middle of 400×300, so the left edge is at -200 and the top edge at 150.
    EXPECT_NEAR(upper.x0, -200, 8) << "starts at the left edge";
    EXPECT_LE(upper.y1, 150 + Padding);
    EXPECT_GT(upper.y1, 130) << "the first line hangs from the top edge";

    // There is no space to break at, so the wrapping has to split the word and still keep to the
    // width.
    t.text = "Supercalifragilistic";
    Layout(1080, 1920);
    EXPECT_GE(t.LineCount(), 2) << "a word longer than a line breaks between characters";
    EXPECT_LE(Bounds(t.Vertices()).x1 - Bounds(t.Vertices()).x0, 400 + Padding);

    // A newline starts a new line even with wrapping off.
    t.text = "first\nsecond";
    t.wrap = false;
    Layout(1080, 1920);
    EXPECT_EQ(t.LineCount(), 2);
}

TEST_F(Texts, BestFitShrinksTheSizeUntilTheTextFits) {
    Text& t = Make("TurboTom", {200, 60}, 80);
    // On a single line the text can fit only by getting smaller, not by wrapping.
    t.wrap = false;
    t.bestFit = true;
    t.minFontSize = 10;
    Layout(1080, 1920);
    EXPECT_LT(t.DrawnSize(), 60.01f);
    EXPECT_LE(t.TextSize().x, 200.01f);
    // Well above the minimum of 10, so a search that simply dropped to the smallest size would
    // fail.
    EXPECT_GT(t.DrawnSize(), 20);
}

// Caret positions are byte offsets into the UTF-8 text: "a" takes byte 0, "é" bytes 1 and 2, and
// "中" bytes 3 to 5, so the end is 6.
TEST_F(Texts, TheCaretStandsBetweenCodePoints) {
    Text& t = Make("aé中", {600, 100});
    t.wrap = false;
    Layout(1080, 1920);
    const float start = t.CaretRect(0).x, afterA = t.CaretRect(1).x, afterE = t.CaretRect(3).x,
                end = t.CaretRect(t.text.size()).x;
    EXPECT_LT(start, afterA);
    EXPECT_LT(afterA, afterE);
    EXPECT_LT(afterE, end);
    EXPECT_FLOAT_EQ(t.CaretRect(2).x, afterA) << "inside a code point the caret stays before it";
    // The caret is as tall as the font size, here the default 50 of Make.
    EXPECT_FLOAT_EQ(t.CaretRect(0).height, 50);
}

}  // namespace
}  // namespace platform::ui
