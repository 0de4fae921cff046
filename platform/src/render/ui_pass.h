// The UI pass: draws what the UISystem laid out, after the 3D scene and before the overlays, in
// hierarchy order. Graphics go out in runs that share a sprite page, a font atlas and a clip (a HUD
// is one or two draw calls); 3D meshes under UI elements are drawn where they stand in that order, in
// canvas space with a depth buffer of their own.
#pragma once

#include <cstdint>
#include <memory>
#include <unordered_map>
#include <vector>

#include "render/gl.h"

namespace platform {
struct FrameStats;
class Mesh;
namespace ui::detail {
struct Frame;
}

class UiPass {
public:
    /// Compiles the shaders and makes the buffers; nullptr (logged) on failure. The context must stay
    /// current and alive for as long as the pass lives.
    static std::unique_ptr<UiPass> Create(const gl::Functions& f);
    ~UiPass();
    UiPass(const UiPass&) = delete;
    UiPass& operator=(const UiPass&) = delete;

    /// Draws `frame` into the bound framebuffer of `width`×`height` pixels, adding to `stats`.
    void Draw(const ui::detail::Frame& frame, int width, int height, FrameStats& stats);

    struct Impl;

private:
    explicit UiPass(std::unique_ptr<Impl> impl);
    std::unique_ptr<Impl> impl_;
};

}  // namespace platform
