// A scene with a UISystem over it, and shorthands for building canvases in code and pressing them.
#pragma once

#include <gtest/gtest.h>

#include <string>

#include "platform/input.h"
#include "platform/scene.h"
#include "platform/ui.h"

namespace platform::ui::testing {

/// The scene, its input and its UISystem, with builders. Usable on its own or as a test fixture.
struct UiWorld {
    /// A root object with a Canvas.
    SceneObject& MakeCanvas(const std::string& name = "Canvas", int sortingOrder = 0) {
        SceneObject& o = scene.CreateObject(name);
        o.AddComponent<RectLayout>();
        o.AddComponent<Canvas>().sortingOrder = sortingOrder;
        return o;
    }
    /// A UI object under `parent`: anchored at `anchor` (a point) with its pivot there too, `size` big,
    /// `position` away from the anchor.
    SceneObject& MakeElement(SceneObject& parent, const std::string& name, Vector2 anchor, Vector2 position,
                             Vector2 size) {
        SceneObject& o = scene.CreateObject(name, &parent.GetTransform());
        auto& rt = o.AddComponent<RectLayout>();
        rt.anchorMin = rt.anchorMax = rt.pivot = anchor;
        rt.anchoredPosition = position;
        rt.sizeDelta = size;
        return o;
    }
    /// A UI object that fills its parent.
    SceneObject& MakeFill(SceneObject& parent, const std::string& name) {
        SceneObject& o = scene.CreateObject(name, &parent.GetTransform());
        o.AddComponent<RectLayout>().Fill();
        return o;
    }
    /// A hit-testable plain image on `o`.
    Image& Paint(SceneObject& o, Color c = Color::White()) {
        Image& image = o.AddComponent<Image>();
        image.color = c;
        return image;
    }

    void Layout(int width = 540, int height = 960) { ui.Layout(width, height); }

    /// Screen pixels of the middle of `o`'s rectangle (as laid out last).
    Vector2 Middle(const SceneObject& o) {
        auto p = ui.ScreenPoint(*o.GetComponent<RectLayout>());
        EXPECT_TRUE(p.has_value()) << o.Name() << " was not laid out";
        return p.value_or(Vector2{-1, -1});
    }
    void Pointer(PointerInput::Kind kind, Vector2 at, long long id = 0) {
        ui.InjectPointer({kind, id, at.x, at.y});
    }
    void Down(Vector2 at, long long id = 0) { Pointer(PointerInput::Kind::Down, at, id); }
    void Move(Vector2 at, long long id = 0) { Pointer(PointerInput::Kind::Move, at, id); }
    void Up(Vector2 at, long long id = 0) { Pointer(PointerInput::Kind::Up, at, id); }

    Scene scene;
    Input input;
    UISystem ui{scene, &input};
};

class UiTest : public ::testing::Test, public UiWorld {};

}  // namespace platform::ui::testing
