// Draws small scenes offscreen and checks the pixels of the screenshots.
#include <gtest/gtest.h>

#include "gl_fixture.h"
#include "platform/camera.h"
#include "platform/log.h"
#include "platform/particles.h"
#include "platform/render.h"
#include "platform/scene.h"
#include "platform/text.h"

namespace platform {
namespace {

using testing::Image;
using testing::Near;
using testing::Rgb;
using testing::ToRgb;

/// Pixel of a world point in a screenshot taken by `camera` (rows from the top).
void PixelOf(const Camera& camera, Vector3 world, const Image& img, int& x, int& y) {
    // The aspect ratio comes from the image itself, so the projection matches the picture's shape.
    // Viewport y grows upwards while image rows grow downwards, hence the flip: y = 0.75 in a
    // 160-row image gives row 40. Nothing is clamped, so a point outside the view yields a pixel
    // outside the image.
    Vector3 v =
        camera.WorldToViewportPoint(world, static_cast<float>(img.width) / static_cast<float>(img.height));
    x = static_cast<int>(v.x * static_cast<float>(img.width));
    y = static_cast<int>((1.0f - v.y) * static_cast<float>(img.height));
}

/// Pixels in the box around (cx, cy) whose colour is within `tolerance` of `colour`.
int CountNear(const Image& img, int x0, int y0, int x1, int y1, Rgb colour, int tolerance) {
    int n = 0;
    // The box is clipped to the image, so callers may pass bounds beyond its edges. The upper
    // bounds are exclusive, which lets two boxes share an edge without counting a column twice.
    for (int y = std::max(0, y0); y < std::min(img.height, y1); ++y)
        for (int x = std::max(0, x0); x < std::min(img.width, x1); ++x)
            if (Near(img.At(x, y), colour, tolerance))
                ++n;
    return n;
}

// The sky material is reached through a static function and outlives a single test, so changes to
// it would leak into later ones. Resetting on construction and on destruction covers both what
// came before and an early return from a failed assertion.
class SkyReset {
public:
    SkyReset() { sky::ResetToDefaults(Renderer::SkyMaterial()); }
    ~SkyReset() { sky::ResetToDefaults(Renderer::SkyMaterial()); }
};

// The first scene: sky, one box and one label, seen by a level camera with a wide view, with the
// OpenGL ES context and with the desktop GL fallback.
class FirstScene : public testing::GlTest, public ::testing::WithParamInterface<bool> {
protected:
    void SetUp() override {
        WindowSettings s;
        s.width = 90;
        s.height = 160;
        // The test parameter picks the context: true asks for desktop GL, false for OpenGL ES.
        s.desktopGl = GetParam();
        OpenWindow(s);
        // A skip raised inside OpenWindow returns from that function alone, so SetUp has to check
        // for it and leave by itself.
        if (IsSkipped())
            return;
        camera_ = &scene_.CreateObject("Main Camera").AddComponent<Camera>();
        camera_->fieldOfView = 90;  // the top and bottom rows lie beyond the sky's 30-degree bands
        auto& box = scene_.CreateObject("Box").AddComponent<MeshRenderer>();
        box.GetTransform().SetPosition({0, -3, 10});
        box.size = {2, 2, 2};
        box.material.color = Color(0.9f, 0.2f, 0.1f);
        // Unlit, so that the pixel can be compared with the colour itself although the scene has
        // no light.
        box.material.unlit = true;
        label_ = &scene_.CreateObject("Label").AddComponent<TextLabel>();
        label_->GetTransform().SetPosition({0, 3, 10});
        label_->text = "L";
        label_->size = 3;
        label_->color = Color(1, 1, 0);
        // Without an outline the glyph's pixels stay plain yellow, which is what the test counts.
        label_->outlineWidth = 0;
    }
    // Being a member, it resets the sky before SetUp runs and again when the fixture is destroyed.
    SkyReset skyReset_;
    Scene scene_;
    // Set in SetUp and still null if that was skipped, in which case the test body does not run.
    Camera* camera_ = nullptr;
    TextLabel* label_ = nullptr;
};

TEST_P(FirstScene, ShowsTheSkyBandsTheBoxAndTheLabel) {
    if (!Font::Default())
        GTEST_SKIP() << "DejaVuSans-Bold is not installed";
    Image img = Shoot(scene_, GetParam() ? "first_scene_desktop_gl" : "first_scene");
    ASSERT_EQ(img.width, 90);
    ASSERT_EQ(img.height, 160);
    const MaterialProperties& sky = Renderer::SkyMaterial();
    // Column 10 lies left of the box and the label, so these three rows show nothing but sky: the
    // top, the horizon in the middle and the bottom.
    EXPECT_TRUE(Near(img.At(10, 0), ToRgb(sky.GetColor(sky::TopColor))));
    EXPECT_TRUE(Near(img.At(10, 80), ToRgb(sky.GetColor(sky::CenterColor))));
    EXPECT_TRUE(Near(img.At(10, 159), ToRgb(sky.GetColor(sky::BottomColor))));

    int x, y;
    PixelOf(*camera_, {0, -3, 10}, img, x, y);
    EXPECT_TRUE(Near(img.At(x, y), ToRgb(Color(0.9f, 0.2f, 0.1f)))) << "box centre at " << x << "," << y;

    // "L" reads left to right: its upright stroke puts more yellow in the left half than the right.
    PixelOf(*camera_, {0, 3, 10}, img, x, y);
    // Half the label's height in pixels: at 90 degrees and depth 10 the 160 rows span 20 units, 8
    // pixels each, so a size of 3 is 24 pixels.
    const int half = 12;
    int left = CountNear(img, x - half, y - half, x, y + half, {255, 255, 0}, 40);
    int right = CountNear(img, x, y - half, x + half, y + half, {255, 255, 0}, 40);
    EXPECT_GT(left + right, 20) << "label at " << x << "," << y;
    EXPECT_GT(left, right);
}

TEST_P(FirstScene, SkyMaterialChangesShowInTheNextFrame) {
    MaterialProperties& sky = Renderer::SkyMaterial();
    // No channel is above 0.5, so doubling cannot clip: the largest, 0.3, becomes 0.6.
    sky.SetColor(sky::TopColor, Color(0.2f, 0.1f, 0.3f));
    sky.SetColor(sky::BottomColor, Color(0.1f, 0.2f, 0.1f));
    sky.SetFloat(sky::Intensity, 2.0f);  // brightness factor: the colours double
    Image img = Shoot(scene_, "sky_changed");
    EXPECT_TRUE(Near(img.At(10, 0), ToRgb(Color(0.4f, 0.2f, 0.6f))));
    EXPECT_TRUE(Near(img.At(10, 159), ToRgb(Color(0.2f, 0.4f, 0.2f))));
}

// Runs each FirstScene test once per context; the lambda turns the parameter into a readable
// suffix for the test name.
INSTANTIATE_TEST_SUITE_P(Contexts, FirstScene, ::testing::Values(false, true),
                         [](const auto& info) { return info.param ? "DesktopGl" : "OpenGlEs"; });

using RendererTest = testing::GlTest;

// From above and in front, the camera sees two faces of a unit box. The light falls straight onto
// the top, whose normal points against it, and runs parallel to the front, which gets no direct
// share. The front therefore shows 0.4 × 255 = 102.
TEST_F(RendererTest, LightsFacesByTheirNormals) {
    Scene scene;
    auto& camera = scene.CreateObject("Camera").AddComponent<Camera>();
    camera.GetTransform().SetPosition({0, 3, -3});
    camera.GetTransform().LookAt({0, 0, 0});
    auto& light = scene.CreateObject("Sun").AddComponent<Light>();
    light.GetTransform().SetEulerAngles({90, 0, 0});  // shining straight down
    light.ambient = Color(0.4f, 0.4f, 0.4f);
    scene.CreateObject("Box").AddComponent<MeshRenderer>();
    Image img = Shoot(scene, "lit_box");
    int x, y;
    PixelOf(camera, {0, 0.5f, 0.1f}, img, x, y);  // top face: full light
    EXPECT_TRUE(Near(img.At(x, y), {255, 255, 255}));
    PixelOf(camera, {0, -0.1f, -0.5f}, img, x, y);  // front face: ambient only
    EXPECT_TRUE(Near(img.At(x, y), {102, 102, 102}));
}

// Checks that renderers of one shape share a draw call even when colour and stripes differ per
// instance, and that the batches are rebuilt for each frame.
TEST_F(RendererTest, BatchesMeshesByShapeWhateverTheirColours) {
    Scene scene;
    scene.CreateObject("Camera").AddComponent<Camera>();
    for (int i = 0; i < 40; ++i) {
        auto& r = scene.CreateObject("Box").AddComponent<MeshRenderer>();
        // Lays the boxes out in 8 columns and 5 rows: the last one, i = 39, lands at x = 3, y = 2.
        r.GetTransform().SetPosition({static_cast<float>(i % 8) - 4, static_cast<float>(i / 8) - 2, 20});
        r.material.color = Color(static_cast<float>(i) / 40.0f, 0.5f, 0.5f);
        r.material.stripeColor = i % 2 ? Color::Black() : Color::Clear();
    }
    for (int i = 0; i < 10; ++i) {
        auto& r = scene.CreateObject("Tree").AddComponent<MeshRenderer>();
        r.kind = MeshKind::Sphere;
        r.GetTransform().SetPosition({static_cast<float>(i) - 5, 3, 25});
    }
    // Inactive, so it must add neither an instance nor a draw call to the first frame, which
    // counts 40 boxes and 10 spheres.
    auto& hidden = scene.CreateObject("Hidden").AddComponent<MeshRenderer>();
    hidden.kind = MeshKind::Cylinder;
    hidden.Object().SetActive(false);

    renderer_->Render(scene);
    const FrameStats& stats = renderer_->LastFrame();
    EXPECT_EQ(stats.drawCalls, 3);  // the sky, all boxes, all spheres
    EXPECT_EQ(stats.meshInstances, 50);
    EXPECT_GT(stats.renderCpuMs, 0.0);

    // the next frame keeps nothing of this one's batches: the trees gone, the cylinder shown
    for (auto* tree : scene.FindObjectsOfType<MeshRenderer>())
        if (tree->kind == MeshKind::Sphere)
            tree->Object().SetActive(false);
    hidden.Object().SetActive(true);
    // The 40 boxes and the cylinder now make 41 instances. The draw calls stay at 3 because one
    // shape replaced another, so the instance count is what shows the change.
    renderer_->Render(scene);
    EXPECT_EQ(renderer_->LastFrame().drawCalls, 3);  // the sky, the boxes, the cylinder
    EXPECT_EQ(renderer_->LastFrame().meshInstances, 41);
}

TEST_F(RendererTest, DrawsIntoARenderTargetAndDumpsIt) {
    Scene scene;
    auto target = renderer_->CreateRenderTarget(32, 16);
    ASSERT_NE(target, nullptr);
    auto& offscreen = scene.CreateObject("Preview Camera").AddComponent<Camera>();
    // One Render call has to serve both cameras: this one fills its texture with a plain colour
    // while the other draws to the screen.
    offscreen.targetTexture = target;
    offscreen.clearToSky = false;
    offscreen.backgroundColor = Color(0.0f, 0.6f, 0.2f);
    scene.CreateObject("Main Camera").AddComponent<Camera>();
    renderer_->Render(scene);

    std::string path = (testing::OutputDir() / "render_target.png").string();
    ASSERT_TRUE(DumpRenderTexture(*target, path));
    Image dumped = Image::Load(path);
    EXPECT_EQ(dumped.width, 32);
    EXPECT_EQ(dumped.height, 16);
    // Opposite corners are checked, so a clear that covered just part of the 32 × 16 target would
    // show.
    EXPECT_TRUE(Near(dumped.At(0, 0), ToRgb(Color(0.0f, 0.6f, 0.2f))));
    EXPECT_TRUE(Near(dumped.At(31, 15), ToRgb(Color(0.0f, 0.6f, 0.2f))));

    // The screen camera still drew the sky.
    std::string screen = (testing::OutputDir() / "render_target_screen.png").string();
    ASSERT_TRUE(renderer_->SaveScreenshot(screen));
    EXPECT_TRUE(
        Near(Image::Load(screen).At(45, 80), ToRgb(Renderer::SkyMaterial().GetColor(sky::CenterColor))));
}

TEST_F(RendererTest, RefusesBadRenderTargetsAndUnwritablePaths) {
    // Has to exist before the first refused call, since the count at the end covers all three: the
    // zero width, the unwritable path and the dump after the renderer is gone.
    log::Capture capture;
    EXPECT_EQ(renderer_->CreateRenderTarget(0, 16), nullptr);
    auto target = renderer_->CreateRenderTarget(8, 8);
    ASSERT_NE(target, nullptr);
    EXPECT_FALSE(DumpRenderTexture(*target, "/nonexistent-folder/x.png"));
    // The target is still held here, so the dump must cope with a texture whose renderer no longer
    // exists and report failure.
    renderer_.reset();
    EXPECT_FALSE(DumpRenderTexture(*target, (testing::OutputDir() / "late.png").string()));
    EXPECT_EQ(capture.Texts(LogLevel::Error).size(), 3u);
}

// Overlays run in ascending order of the number given to AddOverlay, not in the order they were
// added: the one with 5 is registered first but runs after the one with -1.
TEST_F(RendererTest, OverlayDrawsLastInPixelCoordinates) {
    Scene scene;
    auto& box = scene.CreateObject("Box").AddComponent<MeshRenderer>();
    box.GetTransform().SetPosition({0, 0, 3});  // fills the middle of the view
    box.material = Material::Silhouette();
    std::vector<int> order;
    // The callbacks hold `order` by reference and run inside Render, so it must be alive whenever
    // a frame is drawn.
    renderer_->AddOverlay(
        [&](Overlay2D& o) {
            order.push_back(2);
            o.DrawRect(40, 70, 10, 20, Color(0, 0, 1));
            o.DrawText("Hi", 45, 130, 24, Color::White(), TextAlign::Center);
        },
        5);
    auto first = renderer_->AddOverlay(
        [&](Overlay2D& o) {
            order.push_back(1);
            o.DrawRect(0, 0, 20, 10, Color(1, 0, 0));
            EXPECT_EQ(o.Width(), 90);
            EXPECT_EQ(o.Height(), 160);
        },
        -1);
    Image img = Shoot(scene, "overlay");
    // Equality also demands that each callback ran exactly once, so the screenshot must come from
    // a single frame.
    EXPECT_EQ(order, (std::vector<int>{1, 2}));
    EXPECT_TRUE(Near(img.At(5, 5), {255, 0, 0}));    // top left corner, y down
    // The blue rectangle covers columns 40 to 49 and rows 70 to 89, so row 80 is inside it and row
    // 100 is below.
    EXPECT_TRUE(Near(img.At(45, 80), {0, 0, 255}));  // over the box
    EXPECT_TRUE(Near(img.At(45, 100), {0, 0, 0}));   // the silhouette box below it
    if (Font::Default()) {
        // Rows 130 to 153 match the text's top and its size of 24. The limits differ because the
        // wide H fills the left half while the right has little more than the i.
        const int left = CountNear(img, 20, 130, 45, 154, {255, 255, 255}, 30);
        const int right = CountNear(img, 45, 130, 70, 154, {255, 255, 255}, 30);
        EXPECT_GT(left, 15) << "centred text reaches left of x = 45";
        EXPECT_GT(right, 5) << "and right of it";
    }

    renderer_->RemoveOverlay(first);
    // The remaining callback appends again on the next Render, so the earlier entries have to go
    // first.
    order.clear();
    renderer_->Render(scene);
    EXPECT_EQ(order, (std::vector<int>{2}));
}

TEST_F(RendererTest, OverlayDrawsPicturesTinted) {
    // Four bytes per pixel in the order red, green, blue, alpha, for a picture 2 wide and 1 high.
    const unsigned char pixels[] = {255, 0, 0, 255, 0, 255, 0, 255};  // red, green
    auto picture = renderer_->CreateTexture(2, 1, pixels);
    ASSERT_NE(picture, nullptr);
    renderer_->AddOverlay([&](Overlay2D& o) {
        o.DrawImage(*picture, 0, 0, 40, 20);
        o.DrawRect(0, 30, 10, 10, Color(0, 0, 1));  // back to the atlas in between
        o.DrawImage(*picture, 0, 50, 40, 20, Color(1, 1, 1, 0.5f));
    });
    Scene scene;
    Image img = Shoot(scene, "overlay_pictures");
    // Sampled close to the left and right ends, because filtering may mix the two colours where
    // they meet in the middle at column 20.
    EXPECT_TRUE(Near(img.At(3, 10), {255, 0, 0}));
    EXPECT_TRUE(Near(img.At(37, 10), {0, 255, 0}));
    EXPECT_TRUE(Near(img.At(5, 35), {0, 0, 255}));
    // The sky's colour changes with height, so the reference must come from the same row, to the
    // right of the picture's 40 columns.
    Rgb sky = img.At(60, 60);  // the same row beside the half-transparent copy
    Rgb blended = img.At(3, 60);
    // Half red over half sky: a sky red of 101 would give (255 + 101) / 2 = 178, while green and
    // blue are simply halved.
    EXPECT_TRUE(Near(blended, {(255 + sky.r) / 2, sky.g / 2, sky.b / 2}, 6));
    // The two pictures use the same texture but may not be merged, because the rectangle was drawn
    // between them and the order has to be kept.
    EXPECT_EQ(renderer_->LastFrame().drawCalls, 4);  // sky, picture, rectangle, picture

    log::Capture capture;
    EXPECT_EQ(renderer_->LoadTexture("/nonexistent/picture.png"), nullptr);
    EXPECT_EQ(renderer_->CreateTexture(0, 0, pixels), nullptr);
    EXPECT_EQ(capture.Texts(LogLevel::Error).size(), 2u);
    // Uses the screenshot taken above as the file to load, so Shoot must have run first; the width
    // of 90 is the window's.
    std::string path = (testing::OutputDir() / "overlay_pictures.png").string();
    auto loaded = renderer_->LoadTexture(path);
    ASSERT_NE(loaded, nullptr);
    EXPECT_EQ(loaded->Width(), 90);
}

// Three cars each carry all three effects, and each effect must still cost a single call for the
// whole scene. No time passes between Emit and Render, so all 3 × 5 = 15 particles are alive.
// Without the font there are no labels, and their call drops out too.
TEST_F(RendererTest, DrawsParticlesLabelsAndShadowsWithOneCallEach) {
    Scene scene;
    scene.CreateObject("Camera").AddComponent<Camera>();
    for (int i = 0; i < 3; ++i) {
        SceneObject& car = scene.CreateObject("Car");
        car.GetTransform().SetPosition({static_cast<float>(i) * 3 - 3, -1, 12});
        car.AddComponent<BlobShadow>();
        car.AddComponent<TextLabel>().text = "Rival";
        auto& smoke = car.AddComponent<ParticleSystem>();
        smoke.Emit(5);
    }
    renderer_->Render(scene);
    const FrameStats& stats = renderer_->LastFrame();
    EXPECT_EQ(stats.particles, 15);
    EXPECT_EQ(stats.labels, Font::Default() ? 3 : 0);
    EXPECT_EQ(stats.drawCalls, Font::Default() ? 4 : 3);  // sky, shadows, particles, labels
}

// A race as content will build it: road, ground, trees, a striped obstacle and five cars with
// shadows, labels and exhaust, filmed by a chase camera through the brain at phone size.
class RaceScene : public testing::GlTest {
protected:
    // Keeps the default settings, whose 540 × 960 size the test asserts.
    void SetUp() override { OpenWindow(WindowSettings{}); }

    // Builds one car whose origin lies on the ground between its wheels. The wheels, the name and
    // the exhaust are child objects, so they are placed in the car's own space and move with it.
    SceneObject& Car(const std::string& name, Vector3 at, Color paint) {
        SceneObject& car = scene_.CreateObject(name);
        car.GetTransform().SetPosition(at);
        // Adds one more mesh to the same object; the parts share its transform and are set apart
        // by their centre offsets.
        auto part = [&](MeshKind kind, Vector3 size, Vector3 center, Color color) -> MeshRenderer& {
            auto& r = car.AddComponent<MeshRenderer>();
            r.kind = kind;
            r.size = size;
            r.center = center;
            r.material.color = color;
            return r;
        };
        // The body spans heights 0.3 to 0.9 and the cabin 0.9 to 1.4, so the second box rests
        // exactly on the first.
        part(MeshKind::Box, {1.8f, 0.6f, 4}, {0, 0.6f, 0}, paint);
        part(MeshKind::Box, {1.5f, 0.5f, 2}, {0, 1.15f, -0.3f}, Color(0.15f, 0.2f, 0.3f));
        for (float x : {-0.9f, 0.9f})
            for (float z : {-1.3f, 1.3f}) {
                SceneObject& wheel = scene_.CreateObject("Wheel", &car.GetTransform());
                // The wheel's centre is half its 0.7 diameter above the ground, so it just touches
                // it. The 90-degree roll lays the upright cylinder on its side, with its axis
                // across the car.
                wheel.GetTransform().SetLocalPosition({x, 0.35f, z});
                wheel.GetTransform().SetLocalEulerAngles({0, 0, 90});
                auto& w = wheel.AddComponent<MeshRenderer>();
                w.kind = MeshKind::Cylinder;
                w.size = {0.7f, 0.3f, 0.7f};
                w.material.color = Color(0.1f, 0.1f, 0.1f);
            }
        car.AddComponent<BlobShadow>();
        SceneObject& tag = scene_.CreateObject("Name", &car.GetTransform());
        tag.GetTransform().SetLocalPosition({0, 2.4f, 0});
        auto& label = tag.AddComponent<TextLabel>();
        label.text = name;
        label.size = 0.7f;
        label.minScreenHeight = 16;
        SceneObject& exhaust = scene_.CreateObject("Exhaust", &car.GetTransform());
        // The body ends at z = -2, so this sits 0.1 behind it; the half turn makes the smoke leave
        // backwards.
        exhaust.GetTransform().SetLocalPosition({0.5f, 0.3f, -2.1f});
        exhaust.GetTransform().SetLocalEulerAngles({0, 180, 0});
        auto& smoke = exhaust.AddComponent<ParticleSystem>();
        smoke.emissionRate = 25;
        smoke.startColor = Color(0.9f, 0.9f, 0.9f, 0.8f);
        return car;
    }

    void Build() {
        auto& sun = scene_.CreateObject("Sun").AddComponent<Light>();
        sun.GetTransform().SetEulerAngles({50, 30, 0});
        auto& ground = scene_.CreateObject("Ground").AddComponent<MeshRenderer>();
        ground.kind = MeshKind::Plane;
        ground.size = {1500, 1, 1500};
        // Slightly below the road, which lies at height 0; at equal heights the two surfaces would
        // compete for the same depth and flicker.
        ground.GetTransform().SetPosition({0, -0.05f, 300});
        ground.material.color = Color(0.35f, 0.75f, 0.35f);

        // The road: a gently curving ribbon 14 m wide, as the level generator gives it.
        MeshData road;
        // 81 cross-sections 5 m apart, from z = -30 to 370, with a left and a right vertex each.
        // Obstacles, trees and rivals below repeat the 12 × sin(z / 70) formula to follow the
        // curve, so a change here has to be made there too.
        for (int i = 0; i <= 80; ++i) {
            float z = -30.0f + static_cast<float>(i) * 5.0f;
            float x = 12.0f * std::sin(z / 70.0f);
            road.positions.push_back({x - 7, 0, z});
            road.positions.push_back({x + 7, 0, z});
            road.normals.insert(road.normals.end(), {Vector3::Up(), Vector3::Up()});
            // Integer division keeps the shade for two sections, so the grey alternates every 10
            // m.
            Color c = (i / 2) % 2 ? Color(0.42f, 0.42f, 0.46f) : Color(0.38f, 0.38f, 0.42f);
            road.colors.insert(road.colors.end(), {c, c});
            // The first section has none before it to join to. For i = 1, b is 2 and the triangles
            // are 0, 2, 3 and 0, 3, 1: both wind the same way, so the whole strip faces the same
            // side.
            if (i > 0) {
                auto b = static_cast<uint32_t>(2 * i);
                road.indices.insert(road.indices.end(), {b - 2, b, b + 1, b - 2, b + 1, b - 1});
            }
        }
        auto& roadRenderer = scene_.CreateObject("Road").AddComponent<MeshRenderer>();
        roadRenderer.kind = MeshKind::Custom;
        roadRenderer.mesh = Mesh::Create(road, "road");

        for (int i = 0; i < 120; ++i) {
            float z = static_cast<float>(i) * 3.5f - 20;
            float side = i % 2 ? 1.0f : -1.0f;
            // Alternates sides at 11 to 23 m from the centre line. The road reaches 7 m and a
            // crown is 1.3 m in radius, so even the nearest tree stays clear of it.
            float x = 12.0f * std::sin(z / 70.0f) + side * (11.0f + static_cast<float>(i % 5) * 3);
            SceneObject& tree = scene_.CreateObject("Tree");
            tree.GetTransform().SetPosition({x, 0, z});
            auto& trunk = tree.AddComponent<MeshRenderer>();
            trunk.kind = MeshKind::Cylinder;
            trunk.size = {0.5f, 2, 0.5f};
            trunk.center = {0, 1, 0};
            trunk.material.color = Color(0.45f, 0.3f, 0.15f);
            auto& crown = tree.AddComponent<MeshRenderer>();
            crown.kind = MeshKind::Sphere;
            crown.size = {2.6f, 2.6f, 2.6f};
            crown.center = {0, 3, 0};
            crown.material.color = Color(0.15f, 0.55f, 0.25f);
        }
        auto& wall = scene_.CreateObject("Sliding wall").AddComponent<MeshRenderer>();
        // The height of the centre is half the wall's 3 m, so it stands on the road; sideways it
        // covers -1 to 5 m from the centre line. The ramp below is set on the road in the same
        // way.
        wall.GetTransform().SetPosition({12.0f * std::sin(60 / 70.0f) + 2, 1.5f, 60});
        wall.size = {6, 3, 1};
        wall.material = Material::Striped(Color(1, 0.85f, 0.1f), Color(0.1f, 0.1f, 0.1f), 0.6f);
        auto& ramp = scene_.CreateObject("Ramp").AddComponent<MeshRenderer>();
        ramp.kind = MeshKind::Wedge;
        ramp.GetTransform().SetPosition({12.0f * std::sin(100 / 70.0f) - 3, 0.5f, 100});
        ramp.size = {4, 1, 5};
        ramp.material.color = Color(0.9f, 0.3f, 0.2f);

        // Made before the chase camera, which needs its transform. The address is kept while more
        // objects are created, so it relies on the scene not moving them.
        player_ = &Car("Player", {0, 0, 8}, Color(0.95f, 0.25f, 0.2f));
        const char* names[] = {"TurboTom", "Nova", "Lily_R", "Kai99"};
        const Color paints[] = {Color(0.2f, 0.5f, 0.95f), Color(0.95f, 0.8f, 0.1f), Color(0.7f, 0.3f, 0.9f),
                                Color(0.1f, 0.8f, 0.7f)};
        // Rivals stand 7 m apart at z = 16, 23, 30 and 37, alternating between 3.5 m left and
        // right of the centre line.
        for (int i = 0; i < 4; ++i)
            Car(names[i],
                {(i % 2 ? 3.5f : -3.5f) + 12.0f * std::sin((16.0f + 7.0f * i) / 70.0f), 0, 16.0f + 7.0f * i},
                paints[i]);

        SceneObject& main = scene_.CreateObject("Main Camera");
        main.AddComponent<Camera>().farClip = 600;
        main.AddComponent<CameraBrain>();
        auto& chase = scene_.CreateObject("Player Camera").AddComponent<VirtualCamera>();
        chase.SetPriority(12);
        chase.SetFollow(&player_->GetTransform());
        chase.SetLookAt(&player_->GetTransform());
        // The camera sits 4.5 above and 9 behind the player and aims at a point 1 above and 8
        // ahead, so the road beyond the car is in view.
        chase.followOffset = {0, 4.5f, -9};
        chase.lookAtOffset = {0, 1, 8};
    }

    Scene scene_;
    // Null until Build has run.
    SceneObject* player_ = nullptr;
};

TEST_F(RaceScene, StaysWithinTheDrawBudgetAtPhoneSize) {
    SkyReset sky;
    Build();
    for (int i = 0; i < 30; ++i) UpdatePresentation(scene_, 1.0f / 30);  // half a second of exhaust
    Image img = Shoot(scene_, "race_scene");
    ASSERT_EQ(img.width, 540);
    ASSERT_EQ(img.height, 960);
    const FrameStats& stats = renderer_->LastFrame();
    // The scene holds 274 mesh renderers: 240 for the trees, 30 for the cars and 4 for ground,
    // road, wall and ramp. At one call each it would break this limit, so batching has to work.
    EXPECT_LE(stats.drawCalls, 150);
    EXPECT_EQ(stats.labels, Font::Default() ? 5 : 0);
    // Five exhausts at 25 per second over 30 steps of 1/30 s emit about 125 particles, which
    // leaves room for those that have already died.
    EXPECT_GT(stats.particles, 50);
    // The road lies under the middle of the lower screen, the sky over the top.
    EXPECT_TRUE(Near(img.At(270, 2), ToRgb(Renderer::SkyMaterial().GetColor(sky::TopColor)), 40));
    Rgb road = img.At(270, 930);
    EXPECT_LT(std::abs(road.r - road.b), 40) << "grey road, not sky or grass";
}

TEST_F(RendererTest, LabelsTurnToTheCamera) {
    if (!Font::Default())
        GTEST_SKIP() << "DejaVuSans-Bold is not installed";
    Scene scene;
    auto& camera = scene.CreateObject("Camera").AddComponent<Camera>();
    // With the camera turned, a label that kept its own orientation would be seen from the side,
    // so the first shot proves that it is turned.
    camera.GetTransform().SetEulerAngles({0, 90, 0});  // looking along +X
    auto& label = scene.CreateObject("Name").AddComponent<TextLabel>();
    label.GetTransform().SetPosition({10, 0, 0});
    label.text = "L";
    label.size = 3;
    label.color = Color(1, 1, 0);
    label.outlineWidth = 0;
    // Counts in rows 60 to 99, around the label's centre at row 80. The callers split the columns
    // at 45, the middle of the picture, to compare the two halves of the letter.
    auto yellow = [&](const Image& img, int x0, int x1) {
        return CountNear(img, x0, 60, x1, 100, {255, 255, 0}, 40);
    };

    Image facing = Shoot(scene, "label_facing");
    EXPECT_GT(yellow(facing, 33, 45), yellow(facing, 45, 57)) << "reads left to right, not mirrored";
    EXPECT_GT(yellow(facing, 33, 57), 20);

    label.faceCamera = false;  // read along its own +Z: seen edge-on from here
    Image edgeOn = Shoot(scene, "label_edge_on");
    EXPECT_LT(yellow(edgeOn, 33, 57), 5);
}

// Takes one label through its limits in sequence: size cap, fading, hiding by distance and keeping
// behind an object. Each step builds on the settings left by the one before, so the order matters.
TEST_F(RendererTest, NearLabelsStaySmallFadeAndNeverCoverTheObjectTheyKeepBehind) {
    if (!Font::Default())
        GTEST_SKIP() << "DejaVuSans-Bold is not installed";
    Scene scene;
    scene.CreateObject("Camera").AddComponent<Camera>();  // at the origin, looking along +Z
    auto& car = scene.CreateObject("Car").AddComponent<MeshRenderer>();
    car.GetTransform().SetPosition({0, 0, 12});
    car.size = {4, 3, 2};
    car.material.color = Color(0.1f, 0.2f, 0.9f);
    car.material.unlit = true;
    auto& label = scene.CreateObject("Name").AddComponent<TextLabel>();
    label.GetTransform().SetPosition({0, 0, 1.5f});  // between the camera and the car
    label.text = "HH";
    label.size = 0.9f;
    label.color = Color(1, 1, 0);
    label.outlineWidth = 0;
    auto rows = [&](const Image& img) {  // how many rows of the picture show the label
        int n = 0;
        // Tests one full-width row at a time, so the result is the label's visible height in
        // pixels.
        for (int y = 0; y < img.height; ++y)
            if (CountNear(img, 0, y, img.width, y + 1, {255, 255, 0}, 60) > 0)
                ++n;
        return n;
    };

    const int free = rows(Shoot(scene, "label_near_free"));
    EXPECT_GT(free, 40) << "0.9 m of text 1.5 m away fills much of a 160-pixel view";
    label.maxScreenHeight = 20;
    const int capped = rows(Shoot(scene, "label_near_capped"));
    EXPECT_GT(capped, 5);
    EXPECT_LE(capped, 20);

    // The label is 1.5 away, so it is (1.5 - 1) / 1 = half faded in. Yellow mixed equally with the
    // car's blue is more than 60 away from pure yellow, so no row counts although the label is
    // still drawn.
    label.hideNearerThan = 1;
    label.fadeDistance = 1;
    Image faded = Shoot(scene, "label_near_faded");  // half shown: yellow blended with the car's blue
    EXPECT_EQ(rows(faded), 0);
    EXPECT_EQ(renderer_->LastFrame().labels, 1);
    // Now the limit equals the distance, and the label must be left out altogether.
    label.hideNearerThan = 1.5f;
    Shoot(scene, "label_near_hidden");
    EXPECT_EQ(renderer_->LastFrame().labels, 0);

    // Lifts the distance limit, so that a missing label in the next shot can be put down to
    // keepBehind alone.
    label.hideNearerThan = 0;
    label.keepBehind = Handle<SceneObject>(&car.Object());
    label.behindMargin = 1;
    Shoot(scene, "label_in_front_of_the_car");
    EXPECT_EQ(renderer_->LastFrame().labels, 0) << "in front of the car it keeps behind";
    label.GetTransform().SetPosition({0, 0, 16});  // beyond it: drawn, and hidden by the car
    Image behind = Shoot(scene, "label_behind_the_car");
    // The statistic counts labels submitted, not labels visible: this one is drawn but loses the
    // depth test against the car.
    EXPECT_EQ(renderer_->LastFrame().labels, 1);
    EXPECT_EQ(rows(behind), 0);
}

TEST_F(RendererTest, BlobShadowsDarkenTheGroundUnderTheirObject) {
    Scene scene;
    auto& camera = scene.CreateObject("Camera").AddComponent<Camera>();
    camera.GetTransform().SetPosition({0, 10, 0});
    camera.GetTransform().SetEulerAngles({90, 0, 0});  // looking straight down
    auto& ground = scene.CreateObject("Ground").AddComponent<MeshRenderer>();
    ground.kind = MeshKind::Plane;
    ground.size = {40, 1, 40};
    ground.material.color = Color::White();
    // An unlit white ground gives a known 255, so the shadow's share can be read off directly: 255
    // × (1 - 0.5) is about 128.
    ground.material.unlit = true;
    auto& blob = scene.CreateObject("Car").AddComponent<BlobShadow>();
    blob.opacity = 0.5f;
    Image img = Shoot(scene, "blob_shadow");
    int x, y;
    PixelOf(camera, {0, 0, 0}, img, x, y);
    EXPECT_TRUE(Near(img.At(x, y), {128, 128, 128}, 4)) << "half opacity in the middle";
    PixelOf(camera, {0, 0, 4}, img, x, y);
    EXPECT_TRUE(Near(img.At(x, y), {255, 255, 255})) << "clear ground beyond its length";
}

TEST_F(RendererTest, FrameTimeOverlayShowsWhileSwitchedOn) {
    if (!Font::Default())
        GTEST_SKIP() << "DejaVuSans-Bold is not installed";
    Scene scene;
    scene.CreateObject("Camera").AddComponent<Camera>();
    Image off = Shoot(scene, "without_overlay");
    // No white may be in this area beforehand, or the count after switching on would not prove
    // that the figures were drawn.
    EXPECT_EQ(CountNear(off, 4, 4, 90, 32, {255, 255, 255}, 40), 0);

    window_->SetFrameOverlayVisible(true);
    Image on = Shoot(scene, "with_overlay");
    EXPECT_FALSE(Near(on.At(6, 30), off.At(6, 30), 20)) << "a dark box behind the figures";
    EXPECT_TRUE(Near(on.At(6, 50), off.At(6, 50))) << "and nothing below it";
    EXPECT_GT(CountNear(on, 4, 4, 90, 32, {255, 255, 255}, 40), 20) << "white figures";
}

// A scene with no camera must still render. The middle row shows the horizon colour, so the view
// used instead is level.
TEST_F(RendererTest, WithoutACameraShowsTheSkyLevel) {
    Scene scene;
    Image img = Shoot(scene, "no_camera");
    EXPECT_TRUE(Near(img.At(45, 80), ToRgb(Renderer::SkyMaterial().GetColor(sky::CenterColor))));
}

}  // namespace
}  // namespace platform
