// The canvas inside the engine's frame: laid out every headless frame at the settings' window size,
// and the hold area's axis read by the physics steps of the next frame.
#include <gtest/gtest.h>

#include "platform/engine.h"
#include "platform/window.h"
#include "ui_fixture.h"

namespace platform::ui {
namespace {

/// Reads "Jump" in every physics step, as the input manager does.
class JumpReader : public Behaviour {
public:
    std::vector<float> seen;
    void OnPhysicsStep() override { seen.push_back(GetScene().GetEngine()->GetInput().GetAxis(axes::Jump)); }
};

TEST(EngineUi, HeadlessFramesLayOutTheCanvasAndTheHoldAreaDrivesTheNextSteps) {
    EngineSettings settings;
    settings.assetsDir = HOLDRACE_TEST_ASSETS;
    settings.windowWidth = 720;
    settings.windowHeight = 1600;
    Engine engine(settings);
    Scene& scene = engine.GetScene();
    SceneObject& canvas = scene.CreateObject("Canvas");
    canvas.AddComponent<RectLayout>();
    canvas.AddComponent<Canvas>();
    SceneObject& area = scene.CreateObject("HoldArea", &canvas.GetTransform());
    area.AddComponent<RectLayout>().Fill();
    area.AddComponent<HoldArea>();
    SceneObject& button = scene.CreateObject("Button", &canvas.GetTransform());
    auto& rt = button.AddComponent<RectLayout>();
    rt.sizeDelta = {400, 150};
    button.AddComponent<Image>();
    int clicks = 0;
    button.AddComponent<Button>().onClick.AddListener([&] { ++clicks; });
    JumpReader& reader = scene.CreateObject("Reader").AddComponent<JumpReader>();
    engine.RunFrame();

    UISystem& ui = engine.UI();
    EXPECT_EQ(ui.ScreenWidth(), 720);
    EXPECT_FLOAT_EQ(canvas.GetComponent<Canvas>()->Size().y, 2400) << "laid out at the settings' size";
    EXPECT_TRUE(ui.Tap(rt, 7));
    EXPECT_EQ(clicks, 1);

    ui.InjectPointer({PointerInput::Kind::Down, 1, 100, 1500});
    reader.seen.clear();
    engine.RunFrame();
    engine.RunFrame();
    EXPECT_EQ(reader.seen, (std::vector<float>{1, 1}));

    area.SetActive(false);  // the race window hides in the middle of a frame
    reader.seen.clear();
    engine.RunFrame();
    EXPECT_EQ(reader.seen, (std::vector<float>{0})) << "the next frame's steps no longer drive";
    area.SetActive(true);
    engine.RunFrame();
    EXPECT_EQ(reader.seen.back(), 0) << "showing the area again holds nothing until a new press";
}

}  // namespace
}  // namespace platform::ui
