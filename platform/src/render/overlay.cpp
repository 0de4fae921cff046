// The 2D overlay drawn over every camera: the operations callers draw with, and its pass.
#include <fmt/format.h>

#include "platform/log.h"
#include "render/renderer_internal.h"

namespace platform {

void Overlay2D::DrawImage(const Texture& texture, float x, float y, float width, float height, Color tint,
                          float u0, float v0, float u1, float v1) {
    // Position and size become two opposite corners: (10, 20) with size 30 x 40 spans (10, 20) to
    // (40, 60). The quad joins the batch and reaches GL when DrawOverlays submits it.
    batch_->Quad(x, y, x + width, y + height, u0, v0, u1, v1, tint, &texture);
}

void Overlay2D::DrawRect(float x, float y, float width, float height, Color color) {
    // Both corners share one solid atlas texel, so the whole quad samples full coverage and only
    // the colour shows.
    batch_->Quad(x, y, x + width, y + height, batch_->solidU, batch_->solidV, batch_->solidU, batch_->solidV,
                 color);
}

void Overlay2D::DrawText(std::string_view text, float x, float y, float pixelHeight, Color color,
                         TextAlign align) {
    if (!batch_->font || pixelHeight <= 0)
        return;
    std::vector<Font::Quad>& quads = batch_->quads;
    std::vector<float>& widths = batch_->widths;
    batch_->font->Layout(text, pixelHeight, quads, &widths);
    for (const Font::Quad& q : quads) {
        // A line index without a measured width counts as zero wide, so that line starts at x
        // under any alignment.
        float w = q.line < static_cast<int>(widths.size()) ? widths[q.line] : 0;
        float shift = align == TextAlign::Left ? 0 : align == TextAlign::Center ? -w * 0.5f : -w;
        batch_->Quad(x + shift + q.x0, y + q.y0, x + shift + q.x1, y + q.y1, q.u0, q.v0, q.u1, q.v1, color);
    }
}

float Overlay2D::MeasureText(std::string_view text, float pixelHeight) const {
    return batch_->font ? batch_->font->MeasureWidth(text, pixelHeight) : 0.0f;
}

void Renderer::Impl::DrawOverlays() {
    const int width = window->Width(), height = window->Height();
    Overlay2D::Batch& batch = overlayBatch;
    batch.Clear();
    batch.font = font.get();
    batch.solidU = solidU;
    batch.solidV = solidV;
    Overlay2D overlay(batch, width, height);
    // Callbacks run from a list of their own, so one that adds or removes an overlay cannot break the walk.
    overlayWalk.clear();
    // Copying the shared pointers keeps each callback alive while it runs, even if it removes
    // itself. An overlay added during the walk first draws next time; one removed before its turn
    // still draws once more.
    for (const OverlayEntry& e : overlays) overlayWalk.push_back(e.draw);
    for (const auto& draw : overlayWalk) {
        try {
            (*draw)(overlay);
        } catch (const std::exception& ex) {
            log::Error("[Renderer] an overlay failed: {0}", ex.what());
        }
    }
    overlayWalk.clear();  // an overlay removed during the walk is let go now
    if (window->FrameOverlayVisible()) {
        char buffer[128];
        const auto written =
            fmt::format_to_n(buffer, sizeof buffer, "{:.1f} ms frame  {:.1f} ms render  {} draws  {} tris",
                             stats.frameMs, stats.renderCpuMs, stats.drawCalls, stats.triangles);
        // format_to_n adds no terminator and returns the untruncated length, so the view is cut to
        // the buffer's 128 bytes.
        const std::string_view line(buffer, std::min(written.size, sizeof buffer));
        // The 16 pixels are 8 of padding per side: text measuring 300 runs from 12 to 312 inside a
        // panel from 4 to 320.
        float w = overlay.MeasureText(line, 18) + 16;
        overlay.DrawRect(4, 4, w, 28, Color(0, 0, 0, 0.6f));
        overlay.DrawText(line, 12, 9, 18, Color::White());
    }
    if (batch.vertices.empty())
        return;
    const gl::Functions& f = F();
    // The cameras may have left a smaller viewport, such as a render target's.
    f.Viewport(0, 0, width, height);
    f.Disable(GL_DEPTH_TEST);
    f.DepthMask(GL_FALSE);
    // Pixels with y down: (0, 0) is the top left corner.
    glm::mat4 ortho =
        glm::ortho(0.0f, static_cast<float>(width), static_cast<float>(height), 0.0f, -1.0f, 1.0f);
    DrawTextVertices(batch.vertices, ortho, &batch.runs);
}

}  // namespace platform
