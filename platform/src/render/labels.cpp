// The renderer's 3D text labels, and the text shader's draw shared with the overlay.
#include <algorithm>
#include <cmath>
#include <span>

#include "platform/log.h"
#include "render/renderer_internal.h"

namespace platform {

void Renderer::Impl::DrawLabels(Scene& scene, const View& view) {
    if (!font)
        return;
    constexpr float LayoutHeight = 48.0f;  // layout in pixels of this height, then scale to metres
    std::vector<TextVertexData>& vertices = labelVertices;
    // The vertices of all labels are gathered in one reused vector, so the whole set goes out in a
    // single draw.
    vertices.clear();
    const Vector3 cameraForward = view.rotation * Vector3::Forward();
    const float tanHalf = std::tan(view.fieldOfView * 0.5f * Deg2Rad);
    scene.ForEachObjectOfType<TextLabel>([&](TextLabel& drawn) {
        const TextLabel* label = &drawn;
        if (label->text.empty() || label->size <= 0 || !Visible(*label, view.cullingMask))
            return;
        const float shown = label->Visibility(view.position, cameraForward);
        // Written as a negation so that a NaN is skipped too.
        if (!(shown > 0))
            return;
        Color color = label->color, outlineColor = label->outlineColor;
        color.a *= shown;
        outlineColor.a *= shown;
        const Transform& t = label->GetTransform();
        const Vector3 at = t.Position();
        // Distance along the view axis, not straight to the camera, which is what perspective
        // scaling depends on.
        const float depth = Vector3::Dot(at - view.position, cameraForward);
        const float metresPerPixel =
            label->DrawnSize(depth, tanHalf, static_cast<float>(view.height)) / LayoutHeight;
        const Quaternion rotation = label->DrawRotation(view.rotation);
        const Vector3 right = rotation * Vector3::Right(), up = rotation * Vector3::Up();
        std::vector<float>& widths = labelWidths;
        std::vector<Font::Quad>& quads = labelQuads;
        font->Layout(label->text, LayoutHeight, quads, &widths);
        // One width per line, so the count of widths is the count of lines: two lines make a block
        // of 96 pixels, and y = 0 lands 48 pixels above the centre, y = 96 as far below it.
        const float blockHeight = LayoutHeight * static_cast<float>(widths.size());
        const float outline =
            std::clamp(label->outlineWidth * LayoutHeight * font->AtlasSpread(), 0.0f, 0.45f);
        for (const Font::Quad& q : quads) {
            // A quad whose line has no width entry starts at the centre instead of reading past
            // the end.
            float lineWidth = q.line < static_cast<int>(widths.size()) ? widths[q.line] : 0;
            auto corner = [&](float x, float y, float u, float v) {
                // Centred on the object: x from the middle of its line, y up from the block's middle.
                float lx = (x - lineWidth * 0.5f) * metresPerPixel,
                      ly = (blockHeight * 0.5f - y) * metresPerPixel;
                Vector3 p = at + right * lx + up * ly;
                TextVertexData d{};
                d.position[0] = p.x;
                d.position[1] = p.y;
                d.position[2] = p.z;
                d.uv[0] = u;
                d.uv[1] = v;
                Put(d.color, color);
                Put(d.outlineColor, outlineColor);
                d.outline = outline;
                vertices.push_back(d);
            };
            // The corners go round the quad, as the index pattern in DrawTextVertices expects;
            // another order would fold the two triangles over each other.
            corner(q.x0, q.y0, q.u0, q.v0);
            corner(q.x1, q.y0, q.u1, q.v0);
            corner(q.x1, q.y1, q.u1, q.v1);
            corner(q.x0, q.y1, q.u0, q.v1);
        }
        ++stats.labels;
    });
    const gl::Functions& f = F();
    f.Enable(GL_DEPTH_TEST);
    // Labels are hidden by nearer solid things but leave no depth themselves, so the transparent
    // parts of a quad do not block what is drawn later. Depth writing is still off on return, so a
    // later pass that needs it has to enable it.
    f.DepthMask(GL_FALSE);
    DrawTextVertices(vertices, view.viewProjection);
}

// Expects four vertices per quad. Without `runs` everything is drawn from the font atlas; with
// them, each run picks its own texture and the runs are drawn in the order given. Blending is left
// on and face culling off.
void Renderer::Impl::DrawTextVertices(const std::vector<TextVertexData>& vertices,
                                      const glm::mat4& viewProjection,
                                      const std::vector<Overlay2D::Batch::Run>* runs) {
    if (vertices.empty())
        return;
    const gl::Functions& f = F();
    const size_t quads = vertices.size() / 4;
    f.BindVertexArray(textVao);
    // The index pattern is the same for any text, so the buffer is rebuilt only when it is too
    // small. It at least doubles to keep that rare: from 100 quads, a need for 101 gives 200, a
    // need for 500 gives 500. The text vertex array is bound first so that it keeps the index
    // binding.
    if (quads > textQuadCapacity) {
        textQuadCapacity = std::max(quads, textQuadCapacity * 2);
        std::vector<uint32_t> indices;
        indices.reserve(textQuadCapacity * 6);
        for (uint32_t q = 0; q < textQuadCapacity; ++q) {
            uint32_t b = q * 4;
            // Quad 1 starts at vertex 4 and gives 4, 5, 6 and 4, 6, 7.
            indices.insert(indices.end(), {b, b + 1, b + 2, b, b + 2, b + 3});
        }
        f.BindBuffer(GL_ELEMENT_ARRAY_BUFFER, textEbo);
        f.BufferData(GL_ELEMENT_ARRAY_BUFFER, static_cast<GLsizeiptr>(indices.size() * sizeof(uint32_t)),
                     indices.data(), GL_STATIC_DRAW);
    }
    f.BindBuffer(GL_ARRAY_BUFFER, textVbo);
    f.BufferData(GL_ARRAY_BUFFER, static_cast<GLsizeiptr>(vertices.size() * sizeof(TextVertexData)),
                 vertices.data(), GL_STREAM_DRAW);
    text.Use();
    f.UniformMatrix4fv(text.Uniform("uViewProjection"), 1, GL_FALSE, glm::value_ptr(viewProjection));
    f.Uniform1i(text.Uniform("uAtlas"), 0);
    f.ActiveTexture(GL_TEXTURE0);
    f.Enable(GL_BLEND);
    // Alpha uses GL_ONE for the source so that an opaque target stays opaque: 0.5 over 1 gives 0.5
    // + 1 × 0.5 = 1, where GL_SRC_ALPHA would give 0.75.
    f.BlendFuncSeparate(GL_SRC_ALPHA, GL_ONE_MINUS_SRC_ALPHA, GL_ONE, GL_ONE_MINUS_SRC_ALPHA);
    f.Disable(GL_CULL_FACE);
    const Overlay2D::Batch::Run single[] = {{nullptr, 0, vertices.size()}};
    const std::span<const Overlay2D::Batch::Run> drawn =
        runs ? std::span<const Overlay2D::Batch::Run>(*runs) : std::span<const Overlay2D::Batch::Run>(single);
    const GLint image = text.Uniform("uImage");
    for (const auto& run : drawn) {
        const Texture* t = run.texture;
        if (t && t->Internals().device != device)
            continue;  // made by another renderer
        f.BindTexture(GL_TEXTURE_2D, t ? t->Internals().texture : atlas);
        f.Uniform1i(image, t ? 1 : 0);
        // Vertices convert to indices at six per four: a run of 12 vertices from vertex 8 draws 18
        // indices from index 12, which is byte offset 48.
        f.DrawElements(GL_TRIANGLES, static_cast<GLsizei>(run.vertexCount / 4 * 6), GL_UNSIGNED_INT,
                       reinterpret_cast<const void*>(run.firstVertex / 4 * 6 * sizeof(uint32_t)));
        ++stats.drawCalls;
    }
    stats.triangles += static_cast<int>(quads * 2);
    f.BindVertexArray(0);
}

}  // namespace platform
