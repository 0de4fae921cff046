// The UI canvas's cost: a 60-element race HUD (panels, icons, filled meters, mini-map sliders, rival chips
// and texts, some changing every frame, kept to the screen's edges as the race's own window is) laid
// out and drawn over a 3D scene in a 540×960 offscreen window, beside the same frame without the canvas,
// the two taken in turns; with the draw calls and the heap allocations per steady frame. Every frame
// waits for the rasteriser (glFinish), so on a software renderer the figures include the pixels.
#include <SDL2/SDL.h>

#include <algorithm>
#include <atomic>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <new>
#include <string>
#include <vector>

#include "platform/camera.h"
#include "platform/log.h"
#include "platform/render.h"
#include "platform/resources.h"
#include "platform/ui.h"
#include "platform/window.h"
#include "platform_types.h"

namespace {
std::atomic<long long> g_allocations{0};
}

void* operator new(std::size_t size) {
    g_allocations.fetch_add(1, std::memory_order_relaxed);
    if (void* p = std::malloc(size ? size : 1))
        return p;
    throw std::bad_alloc();
}
void* operator new[](std::size_t size) {
    return operator new(size);
}
void operator delete(void* p) noexcept {
    std::free(p);
}
void operator delete[](void* p) noexcept {
    std::free(p);
}
void operator delete(void* p, std::size_t) noexcept {
    std::free(p);
}
void operator delete[](void* p, std::size_t) noexcept {
    std::free(p);
}

using namespace platform;
using Clock = std::chrono::steady_clock;

namespace {

// Long enough for every animated value to have gone through its whole range once, so the vectors that
// hold the changing meshes have reached their final size: the measured frames are steady ones.
constexpr int WarmUpFrames = 300;
constexpr int MeasuredFrames = 300;

struct Hud {
    ui::Image* meter = nullptr;
    ui::Slider* progress = nullptr;
    ui::Text* timer = nullptr;
    int elements = 0;
};

ui::RectLayout& Element(Scene& scene, Transform& parent, Hud& hud, Vector2 anchor, Vector2 position,
                        Vector2 size) {
    SceneObject& o = scene.CreateObject("Element" + std::to_string(hud.elements++), &parent);
    auto& rt = o.AddComponent<ui::RectLayout>();
    rt.anchorMin = rt.anchorMax = rt.pivot = anchor;
    rt.anchoredPosition = position;
    rt.sizeDelta = size;
    return rt;
}

/// A race HUD of 60 UI objects, as the game's race window and its panels would have.
Hud BuildHud(Scene& scene, ResourceStore& store) {
    Hud hud;
    auto sprite = [&](const char* name) {
        return store.LoadData<ui::Sprite>(std::string("UI/Sprites/") + name);
    };
    SceneObject& root = scene.CreateObject("Hud");
    root.AddComponent<ui::RectLayout>();
    root.AddComponent<ui::Canvas>();
    Transform& r = root.GetTransform();
    auto image = [&](Transform& parent, Vector2 anchor, Vector2 pos, Vector2 size, const char* name, Color c,
                     ui::ImageType type = ui::ImageType::Simple) -> ui::Image& {
        ui::RectLayout& rt = Element(scene, parent, hud, anchor, pos, size);
        ui::Image& i = rt.Object().AddComponent<ui::Image>();
        if (name)
            i.sprite = sprite(name);
        i.type = type;
        i.color = c;
        return i;
    };
    auto text = [&](Transform& parent, Vector2 anchor, Vector2 pos, Vector2 size, const char* s,
                    float fontSize) -> ui::Text& {
        ui::RectLayout& rt = Element(scene, parent, hud, anchor, pos, size);
        ui::Text& t = rt.Object().AddComponent<ui::Text>();
        t.text = s;
        t.fontSize = fontSize;
        t.alignment = ui::TextAnchor::MiddleCenter;
        t.outlineWidth = 0.1f;
        return t;
    };
    const Color navy = Color::FromBytes(27, 42, 74, 220);
    // the top bar: panel, coin, money, level, pause
    ui::Image& bar = image(r, {0.5f, 1}, {0, -36}, {1000, 150}, "Rounded", navy, ui::ImageType::Sliced);
    Transform& b = bar.GetTransform();
    image(b, {0, 0.5f}, {30, 0}, {96, 96}, "IconCoin", Color::White());
    text(b, {0, 0.5f}, {150, 0}, {260, 100}, "1 250", 64);
    text(b, {1, 0.5f}, {-40, 0}, {320, 100}, "LEVEL 3", 64);
    // the ability meter: backdrop, ring, radial fill, bolt
    ui::Image& back = image(r, {0, 1}, {48, -232}, {220, 220}, "Circle", navy);
    image(back.GetTransform(), {0.5f, 0.5f}, {0, 0}, {200, 200}, "Ring", Color(1, 1, 1, 0.25f));
    hud.meter =
        &image(back.GetTransform(), {0.5f, 0.5f}, {0, 0}, {200, 200}, "Ring", Color::FromBytes(255, 159, 26));
    hud.meter->type = ui::ImageType::Filled;
    hud.meter->fillMethod = ui::FillMethod::Radial360;
    hud.meter->fillOrigin = 2;
    image(back.GetTransform(), {0.5f, 0.5f}, {0, 0}, {100, 100}, "IconBolt", Color::FromBytes(255, 212, 59));
    // the level caption and the race timer
    text(r, {0.5f, 1}, {120, -250}, {500, 80}, "Level 3", 60);
    hud.timer = &text(r, {0.5f, 1}, {120, -330}, {500, 80}, "00:00.00", 56);
    // the mini-map: a track, four rival markers and the player's, as sliders
    ui::Image& track = image(r, {0.5f, 0}, {0, 400}, {900, 30}, "Pill", navy, ui::ImageType::Sliced);
    for (int i = 0; i < 5; ++i) {
        ui::RectLayout& slot = Element(scene, track.GetTransform(), hud, {0, 0}, {0, 0}, {0, 0});
        slot.anchorMin = {0, 0};
        slot.anchorMax = {1, 1};
        ui::Slider& s = slot.Object().AddComponent<ui::Slider>();
        s.interactable = false;
        ui::Image& marker = image(slot.GetTransform(), {0, 0.5f}, {0, 0}, {48, 48}, "Circle",
                                  i == 0 ? Color::FromBytes(255, 71, 87) : Color(1, 1, 1, 0.9f));
        s.handleRect = marker.GetComponent<ui::RectLayout>();
        s.value = 0.15f * static_cast<float>(i + 1);
        if (i == 0)
            hud.progress = &s;
    }
    // the level progress strip: four parts, filled ones and one filling
    for (int i = 0; i < 4; ++i) {
        ui::Image& part = image(r, {0.5f, 1}, {-300.0f + 200.0f * static_cast<float>(i), -440}, {180, 40},
                                "Pill", navy, ui::ImageType::Sliced);
        ui::Image& fill = image(part.GetTransform(), {0.5f, 0.5f}, {0, 0}, {170, 30}, nullptr,
                                Color::FromBytes(46, 213, 115), ui::ImageType::Filled);
        fill.fillAmount = i < 2 ? 1.0f : 0.5f;
    }
    // the rivals' places, chips along the right edge: pill, place, name
    const char* names[] = {"TurboTom", "Nova", "Lily_R", "Kai99"};
    for (int i = 0; i < 4; ++i) {
        ui::Image& chip = image(r, {1, 0.5f}, {-24, 260.0f - 84.0f * static_cast<float>(i)}, {300, 72},
                                "Pill", navy, ui::ImageType::Sliced);
        text(chip.GetTransform(), {0, 0.5f}, {16, 0}, {60, 64}, std::to_string(i + 1).c_str(), 44);
        text(chip.GetTransform(), {0, 0.5f}, {76, 0}, {210, 64}, names[i], 40);
    }
    // the first and last place marks beside the chips
    image(r, {1, 0.5f}, {-336, 260}, {72, 72}, "IconFirstPlace", Color::White());
    image(r, {1, 0.5f}, {-336, 8}, {72, 72}, "IconLastPlace", Color::White());
    // the restart button and the hold area's hint
    ui::Image& restart = image(r, {1, 1}, {-40, -232}, {150, 150}, "Button", Color::FromBytes(255, 159, 26),
                               ui::ImageType::Sliced);
    image(restart.GetTransform(), {0.5f, 0.5f}, {0, 6}, {90, 90}, "IconPlay", Color::White());
    ui::Image& hint =
        image(r, {0.5f, 0}, {0, 120}, {520, 100}, "Pill", Color(0, 0, 0, 0.35f), ui::ImageType::Sliced);
    text(hint.GetTransform(), {0.5f, 0.5f}, {0, 0}, {500, 90}, "Hold to drive", 52);
    // decorations up to sixty: small coins along the bottom
    while (hud.elements < 60)
        image(r, {0, 0}, {40.0f + 70.0f * static_cast<float>(hud.elements % 14), 20}, {60, 60}, "IconCoin",
              Color::White());
    ui::RectLayout& area = Element(scene, r, hud, {0, 0}, {0, 0}, {0, 0});
    area.Fill();
    area.Object().AddComponent<ui::HoldArea>();  // the sixty-first: it draws nothing
    return hud;
}

/// A race-like 3D frame: a camera, a light, ground and a few dozen boxes.
void BuildWorld(Scene& scene) {
    Camera& camera = scene.CreateObject("Camera").AddComponent<Camera>();
    camera.GetTransform().SetPosition({0, 6, -12});
    camera.GetTransform().SetEulerAngles({18, 0, 0});
    scene.CreateObject("Light").AddComponent<Light>().GetTransform().SetEulerAngles({50, 30, 0});
    MeshRenderer& ground = scene.CreateObject("Ground").AddComponent<MeshRenderer>();
    ground.kind = MeshKind::Plane;
    ground.size = {200, 1, 200};
    ground.material.color = Color::FromBytes(90, 160, 90);
    for (int i = 0; i < 40; ++i) {
        MeshRenderer& box = scene.CreateObject("Box").AddComponent<MeshRenderer>();
        box.GetTransform().SetPosition(
            {static_cast<float>(i % 8) * 4.0f - 14, 0.5f, static_cast<float>(i / 8) * 8.0f});
        box.material.color = Color::FromBytes(200, 80 + i * 3, 60);
    }
}

struct Figures {
    double medianMs = 0, p90Ms = 0, renderCpuMs = 0;
    int drawCalls = 0, triangles = 0;
    double allocationsPerFrame = 0;
};

/// One configuration's frame times, taken in turns with the other's so that a busy machine slows both
/// alike.
struct Series {
    std::vector<double> ms, cpu;
    long long allocations = 0;
    int drawCalls = 0, triangles = 0;
    Figures Done() {
        std::sort(ms.begin(), ms.end());
        std::sort(cpu.begin(), cpu.end());
        Figures f;
        f.medianMs = ms[ms.size() / 2];
        f.p90Ms = ms[ms.size() * 9 / 10];
        f.renderCpuMs = cpu[cpu.size() / 2];
        f.drawCalls = drawCalls;
        f.triangles = triangles;
        f.allocationsPerFrame = static_cast<double>(allocations) / static_cast<double>(ms.size());
        return f;
    }
};

template <class Frame>
void Take(Series& series, Renderer& renderer, Frame&& frame, int index) {
    const long long before = g_allocations.load();
    const auto start = Clock::now();
    frame(index);
    series.ms.push_back(std::chrono::duration<double, std::milli>(Clock::now() - start).count());
    series.allocations += g_allocations.load() - before;
    series.cpu.push_back(renderer.LastFrame().renderCpuMs);
    series.drawCalls = renderer.LastFrame().drawCalls;
    series.triangles = renderer.LastFrame().triangles;
}

}  // namespace

int main() {
    log::SetConsoleLevel(LogLevel::Warning);
    setenv("SDL_VIDEODRIVER", "offscreen", 1);
    WindowSettings ws;
    ws.width = 540;
    ws.height = 960;
    ws.vsync = false;
    auto window = Window::Create(ws);
    if (!window) {
        std::printf("no offscreen GL context here; nothing measured\n");
        return 1;
    }
    auto renderer = Renderer::Create(*window);
    if (!renderer)
        return 1;
    ResourceStore store(HOLDRACE_TEST_ASSETS, testsupport::PlatformTypes());
    Scene scene;
    BuildWorld(scene);
    ui::UISystem ui(scene);
    Hud hud = BuildHud(scene, store);
    const int w = window->Width(), h = window->Height();
    // each frame waits for the rasteriser, so the figures include the pixels, not only the commands
    using Finish = void (*)();
    auto finish = reinterpret_cast<Finish>(SDL_GL_GetProcAddress("glFinish"));

    char clock[32];
    auto animate = [&](int frame) {
        // what a race changes every frame: the meter, the player's marker and the timer
        hud.meter->fillAmount = static_cast<float>(frame % 200) / 200.0f;
        hud.progress->SetValue(static_cast<float>(frame % 300) / 300.0f);
        const int centis = frame * 2;
        std::snprintf(clock, sizeof clock, "%02d:%02d.%02d", centis / 6000, centis / 100 % 60, centis % 100);
        hud.timer->text = clock;
    };

    auto bare = [&](int) {
        renderer->SetCanvas(nullptr);
        renderer->Render(scene);
        renderer->Present();
        finish();
    };
    auto withCanvas = [&](int frame) {
        animate(frame);
        renderer->SetCanvas(&ui);
        ui.Layout(w, h);
        renderer->Render(scene);
        renderer->Present();
        finish();
    };
    for (int i = 0; i < WarmUpFrames; ++i) {
        bare(i);
        withCanvas(i);
    }
    Series bareSeries, canvasSeries;
    for (auto* s : {&bareSeries, &canvasSeries}) {
        s->ms.reserve(MeasuredFrames);
        s->cpu.reserve(MeasuredFrames);
    }
    for (int i = 0; i < MeasuredFrames; ++i) {
        Take(bareSeries, *renderer, bare, WarmUpFrames + i);
        Take(canvasSeries, *renderer, withCanvas, WarmUpFrames + i);
    }
    const Figures without = bareSeries.Done(), with = canvasSeries.Done();
    // the layout alone, as headless runs pay it
    std::vector<double> layoutUs;
    layoutUs.reserve(MeasuredFrames);
    const long long layoutBefore = g_allocations.load();
    for (int i = 0; i < MeasuredFrames; ++i) {
        animate(i);
        const auto start = Clock::now();
        ui.Layout(w, h);
        layoutUs.push_back(std::chrono::duration<double, std::micro>(Clock::now() - start).count());
    }
    const long long layoutAllocations = g_allocations.load() - layoutBefore;
    std::sort(layoutUs.begin(), layoutUs.end());
    renderer->SetCanvas(nullptr);

    std::printf(
        "UI canvas of %d UI objects (60 drawn, one hold area), %dx%d offscreen (%s), %d frames measured "
        "after %d\n",
        hud.elements, w, h, window->GlVersion().c_str(), MeasuredFrames, WarmUpFrames);
    std::printf("%-26s %10s %10s %14s %11s %14s\n", "", "median ms", "p90 ms", "render CPU ms", "draw calls",
                "allocs/frame");
    std::printf("%-26s %10.3f %10.3f %14.3f %11d %14.2f\n", "3D frame without canvas", without.medianMs,
                without.p90Ms, without.renderCpuMs, without.drawCalls, without.allocationsPerFrame);
    std::printf("%-26s %10.3f %10.3f %14.3f %11d %14.2f\n", "same frame with canvas", with.medianMs,
                with.p90Ms, with.renderCpuMs, with.drawCalls, with.allocationsPerFrame);
    std::printf("%-26s %10.3f %10s %14.3f %11d\n", "the canvas adds", with.medianMs - without.medianMs, "",
                with.renderCpuMs - without.renderCpuMs, with.drawCalls - without.drawCalls);
    std::printf("triangles: %d without the canvas, %d with it\n", without.triangles, with.triangles);
    std::printf("layout alone: median %.1f us, %.2f allocations per layout\n", layoutUs[layoutUs.size() / 2],
                static_cast<double>(layoutAllocations) / MeasuredFrames);
    return 0;
}
