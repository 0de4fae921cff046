// What one UI layout produced: the canvases in drawing order and, for each, its graphics and meshes in
// hierarchy order with everything hit tests and the renderer's UI pass need. Kept from layout to
// layout so that a steady canvas is laid out without allocating.
#pragma once

#include <glm/glm.hpp>

#include <cstdint>
#include <memory>
#include <vector>

#include "platform/render.h"
#include "platform/ui/canvas.h"
#include "platform/ui/graphics.h"

namespace platform::ui::detail {

/// An axis-aligned clip in canvas units of its canvas.
struct Clip {
    float x0, y0, x1, y1;
    bool Contains(Vector2 p) const { return p.x >= x0 && p.x <= x1 && p.y >= y0 && p.y <= y1; }
    bool Empty() const { return x1 <= x0 || y1 <= y0; }
};

struct Item {
    enum class Kind : uint8_t { Graphic, Mesh, Caret };
    Kind kind = Kind::Graphic;
    Graphic* graphic = nullptr;
    const MeshRenderer* mesh = nullptr;
    SceneObject* object = nullptr;
    std::weak_ptr<const void> life;  // the component's, so hit tests after a flush never reach a freed one
    glm::mat4 matrix{1.0f};          // own space (graphic) or mesh space -> canvas units
    Rect rect;                       // graphic: its rectangle in own space; caret: the caret box
    float alpha = 1;                 // canvas groups multiplied
    Color color = Color::White();    // caret colour
    int clip = -1;                   // index into Frame::clips, -1 for none
    bool hittable = false;           // hitTestTarget and every group above blocks raycasts
};

struct CanvasEntry {
    Canvas* canvas = nullptr;
    float scale = 1;  // pixels per canvas unit
    Vector2 size;     // canvas units
    size_t firstItem = 0, itemCount = 0;
};

struct Frame {
    int width = 0, height = 0;          // screen pixels
    std::vector<CanvasEntry> canvases;  // drawing order: ascending sorting order
    std::vector<Item> items;            // every canvas's items, canvas after canvas
    std::vector<Clip> clips;
    std::vector<const MeshRenderer*> meshes;  // sorted, for UISystem::OwnsMesh
    bool hasMeshes = false;
    std::vector<RectLayout*> layoutScratch;  // a layout group's children, while it arranges them
};

/// Builds a Frame: the walk over one canvas tree. Defined in ui_system.cpp.
struct Walker;

}  // namespace platform::ui::detail
